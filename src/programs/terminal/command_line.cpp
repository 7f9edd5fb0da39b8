#include "programs/terminal/command_line.h"

#include <sys/stat.h>

#include "document/block_digest.h"
#include "pc/frontend/glyphs.h"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "unknown"
#endif

namespace selfdoc {

namespace {

// The title line of the block, as UTF-8; empty when the block has none.
std::string TitleOf(const DocumentBlock& block) {
  const uint16_t length = block.DocLength() > 0 ? block.DocLength() - 1 : 0;
  const uint16_t end = length < kDocCapacity ? length : kDocCapacity;
  if (end == 0 || !IsTitleFlag(block.DocText[0])) return "";
  std::string title;
  for (uint16_t i = 1; i < end && block.DocText[i] != kCarriageReturn; ++i) {
    const uint8_t b = block.DocText[i];
    if (b == kTab) {
      title += ' ';
    } else if (b >= 32) {
      title += Utf8(ScreenGlyph(b));
    }
  }
  return title;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the reader of `file`, in the current folder and never the file itself.
std::string ReaderNameFor(const std::string& file) {
  std::string name = BaseName(file);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) return name.substr(0, dot);
  return name + "-reader";
}

std::string UsageLines(const std::string& program) {
  return "Usage: " + program + " [COLOUR]\n       " + program + " --help | --version\n";
}

// Printing and export exist only for a document whose title flag allows one of them.
bool MayBePrinted(const DocumentBlock& block) {
  return block.DocLength() > 1 && (block.DocText[0] == 'p' || block.DocText[0] == 'f');
}

std::string KeysText(bool offer_print) {
  return std::string(
             "Keys:\n"
             "  Down Space j Enter   one line down\n"
             "  Up k                 one line up\n"
             "  PgDn  PgUp b         one page down, one page up\n"
             "  Home <  End >        the first page, the last page\n"
             "  1 to 9               jump from the menu entry with that digit on the page\n"
             "  F or /  R or N       find a text, find it again (either case)\n"
             "  Backspace            back to the page before the last jump, search, Home, End\n") +
         (offer_print ? "  P                    print or export the document, when it allows it\n"
                      : "") +
         "  ? or F1              the keys in a box over the page\n"
         "  Esc or Q             leave\n";
}

std::string ColourText() {
  return "COLOUR chooses one of the colour schemes 0 to 18 (decimal, or $ and hexadecimal\n"
         "digits); without it the document's own colours are used.\n";
}

std::string SettingsText(bool printer) {
  return std::string(
             "Settings:\n"
             "  SELFDOC_ADAPTER  the emulated display adapter: mda, hercules, cga, ega, or\n"
             "                   vga (the default)\n") +
         (printer ? "  SELFDOC_PRINTER  where the printer port LPT1 goes: a file or device (the\n"
                    "                   default is /dev/lp0), or | and a command that reads the\n"
                    "                   print run\n"
                  : "");
}

std::string ExitStatusText() {
  return "Exit status: 0 after Esc or Q and after a refused colour number, 255 after\n"
         "Ctrl-C, 1 without a terminal to show the document on, or when --help or\n"
         "--version cannot be written.\n";
}

}  // namespace

InfoRequest InfoRequestOf(const std::vector<std::string>& args) {
  if (args.size() != 1) return InfoRequest::kNone;
  if (args[0] == "--help") return InfoRequest::kHelp;
  if (args[0] == "--version") return InfoRequest::kVersion;
  return InfoRequest::kNone;
}

std::string UsageText(const std::string& program, const DocumentBlock& block) {
  const std::string title = TitleOf(block);
  std::string text = UsageLines(program) + "\n" + program +
                     " shows the document it carries on an 80 x 25 PC text screen in the\n"
                     "terminal: the title on row 1, the text on rows 2 to 24, key help and the\n"
                     "number of the bottom line on row 25.\n";
  if (!title.empty()) text += "It carries \"" + title + "\".\n";
  text += "\n" + KeysText(true) + "\n" + ColourText() + "\n" + SettingsText(true) + "\n" +
          ExitStatusText() +
          "\n"
          "The manual: man selfdoc, and the document that selfdoc itself carries (run\n"
          "selfdoc without an argument). A reader of your own text: selfdoc-pack FILE -o\n"
          "READER (see man selfdoc-pack).\n";
  return text;
}

std::string PackedReaderUsageText(const std::string& program, const DocumentBlock& block) {
  const std::string title = TitleOf(block);
  const bool printable = MayBePrinted(block);
  std::string text = UsageLines(program) + "\n";
  text += title.empty()
              ? program + " is a document with its own reader.\n"
              : program + " is a document with its own reader. Its title:\n\n  " + title + "\n";
  text +=
      "\n"
      "Run it without an argument to read it here in the terminal, which needs at\n"
      "least 80 columns and 24 rows; nothing else needs to be installed. The title\n"
      "stands on row 1, the text on rows 2 to 24, key help and the number of the\n"
      "bottom line on row 25.\n"
      "\n" +
      KeysText(printable) + "\n" + ColourText() + "\n" + SettingsText(printable) + "\n" +
      ExitStatusText() + "\n" + program +
      " --version shows the selfdoc version its reader comes from.\n";
  return text;
}

std::string HelpText(const std::string& program, const DocumentBlock& block,
                     uint64_t built_in_digest) {
  return BlockDigest(block) == built_in_digest ? UsageText(program, block)
                                               : PackedReaderUsageText(program, block);
}

std::string VersionText(const std::string& program) {
  const std::string version = std::string("selfdoc ") + SELFDOC_VERSION;
  return (program == "selfdoc" ? version : program + " (" + version + ")") + "\n";
}

std::string ShellWord(const std::string& path) {
  bool plain = !path.empty();
  for (const char c : path) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string("_./+-=,:%@").find(c) != std::string::npos;
    plain = plain && safe;
  }
  if (plain) return path;
  std::string quoted = "'";
  for (const char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadFileHint(const std::string& argument) {
  struct stat info {};
  if (argument.empty() || ::stat(argument.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return "";
  // A name that starts with "-" would read as an option.
  auto word = [](const std::string& path) {
    return ShellWord(path[0] == '-' ? "./" + path : path);
  };
  const std::string file = word(argument);
  return "To read the file " + file + ", make a reader of it: selfdoc-pack " + file + " -o " +
         word(ReaderNameFor(argument)) + " (or see it at once: selfdoc-pack --preview " + file +
         ")\n";
}

}  // namespace selfdoc
