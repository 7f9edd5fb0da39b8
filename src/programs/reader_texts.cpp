/*
 * Builds the command-line answers as plain strings and leaves the writing to the caller.
 * InfoRequestOf sorts the arguments, then HelpText or VersionText makes the reply. HelpText
 * compares the block's digest with the built-in one to choose between two usage texts, which share
 * the helpers for usage lines, keys, colours and settings and take the platform's wording from a
 * ReaderPlatform. AdapterFromSetting stands apart: it turns a setting into an adapter and hands
 * any warning back through its second parameter. No state is kept between calls.
 */
#include "programs/reader_texts.h"

#include "commands/key_table.h"
#include "document/block_digest.h"
#include "pc/frontend/glyphs.h"

#ifndef SELFDOC_VERSION
// Used when the build passes no version: --version under the stock name then prints "selfdoc
// unknown".
#define SELFDOC_VERSION "unknown"
#endif

namespace selfdoc {

// The strings are matched to the fields of ReaderPlatform by position, so a swapped pair would
// still compile and show up only in the help. Paragraphs end with their own newline, because the
// usage functions add just the blank line between them. The first and last strings have none, as
// they are used inside a line or compared with a name.
const ReaderPlatform kTerminalReader = {
    "terminal",
    "Run it without an argument to read it here in the terminal, which needs at\n"
    "least 80 columns and 24 rows; nothing else needs to be installed. The title\n"
    "stands on row 1, the text on rows 2 to 24, key help and the number of the\n"
    "bottom line on row 25.\n",
    "  SELFDOC_PRINTER  where the printer port LPT1 goes: a file or device, | and\n"
    "                   a command that reads the print run, pdf:FILE for a PDF\n"
    "                   file, or lp:QUEUE for a PDF on a print queue (the default\n"
    "                   is /dev/lp0, else the PDF on the default print queue)\n",
    "",
    "Exit status: 0 after Esc or Q and after a refused colour number, 255 after\n"
    "Ctrl-C, 1 without a terminal to show the document on, or when --help or\n"
    "--version cannot be written.\n",
    "The manual: man selfdoc, and the document that selfdoc itself carries (run\n"
    "selfdoc without an argument). A reader of your own text: selfdoc-pack FILE -o\n"
    "READER (see man selfdoc-pack).\n",
    "selfdoc",
};

const ReaderPlatform kWindowsReader = {
    "console",
    "Run it without an argument, or open it with a double click, to read it in a\n"
    "console window; nothing else needs to be installed. The title stands on row\n"
    "1, the text on rows 2 to 24, key help and the number of the bottom line on\n"
    "row 25.\n",
    "  SELFDOC_PRINTER  where the printer port LPT1 goes: a file, a device such as\n"
    "                   LPT2 or COM1 (the default is LPT1), | and a command that\n"
    "                   reads the print run, or pdf:FILE for a PDF file\n",
    "  SELFDOC_CONSOLE  cells: draw the screen as character cells even where the\n"
    "                   console takes virtual terminal sequences\n",
    "Exit status: 0 after Esc or Q and after a refused colour number, 255 after\n"
    "Ctrl-C or Ctrl-Break, 1 without a console to show the document on, or when\n"
    "--help or --version cannot be written.\n",
    "The manual: the document that selfdoc.exe itself carries (run it without an\n"
    "argument). A reader of your own text: selfdoc-pack --target windows FILE -o\n"
    "READER.exe, on Linux.\n",
    "selfdoc.exe",
};

namespace {

// Counts the blank that follows the keys, so the keys themselves are padded to 25: a three-letter
// key name gets 22 blanks.
constexpr size_t kKeysColumn = 26;  // the keys, then what they do

// The seven blanks on the second line match the width of "Usage: ", so both forms start in the
// same column.
std::string UsageLines(const std::string& program) {
  return "Usage: " + program + " [COLOUR]\n       " + program + " --help | --version\n";
}

// Printing and export exist only for a document whose title flag allows one of them.
bool MayBePrinted(const DocumentBlock& block) {
  // DocLength counts one more than the text, as in TitleOf, so a length of 1 is an empty document
  // with no flag byte to look at.
  return block.DocLength() > 1 && (block.DocText[0] == 'p' || block.DocText[0] == 'f');
}

std::string KeysText(bool offer_print) {
  std::string text = "Keys:\n";
  for (const KeyBinding& binding : kKeyBindings) {
    if (binding.PrintOnly && !offer_print) continue;
    std::string keys;
    for (const KeyName& key : binding.Keys) {
      // A null name ends the list early in an entry that fills fewer places than Keys has.
      if (key.Name == nullptr) break;
      keys += (keys.empty() ? "" : binding.Between) + std::string(key.Name);
    }
    // Pads but never cuts: keys longer than 25 characters stay whole and push their description to
    // the right.
    keys.resize(keys.size() < kKeysColumn - 1 ? kKeysColumn - 1 : keys.size(), ' ');
    text += "  " + keys + " " + binding.Detail + "\n";
  }
  return text;
}

std::string ColourText() {
  return "COLOUR chooses one of the colour schemes 0 to 18 (decimal, or $ and hexadecimal\n"
         "digits); without it the document's own colours are used.\n";
}

// Both platform strings are appended as they are, so neither may be null; a platform without
// settings of its own supplies an empty string.
std::string SettingsText(bool printer, const ReaderPlatform& platform) {
  return std::string(
             "Settings:\n"
             "  SELFDOC_ADAPTER  the emulated display adapter: mda, hercules, cga, ega, or\n"
             "                   vga (the default)\n") +
         (printer ? platform.printer : "") + platform.more_settings;
}

// Folds ASCII letters alone, independent of the locale: 'E' (69) becomes 'e' (101), and other
// bytes must match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

InfoRequest InfoRequestOf(const std::vector<std::string>& args) {
  // An option beside another argument is not recognised: "--help 7" gives kNone and goes on to the
  // PC as its command tail.
  if (args.size() != 1) return InfoRequest::kNone;
  if (args[0] == "--help") return InfoRequest::kHelp;
  if (args[0] == "--version") return InfoRequest::kVersion;
  return InfoRequest::kNone;
}

std::string TitleOf(const DocumentBlock& block) {
  // The guard keeps a DocLength of 0 from wrapping to 65535 when the one is taken off. The next
  // line caps the result, so a length beyond the capacity cannot lead the loop past it.
  const uint16_t length = block.DocLength() > 0 ? block.DocLength() - 1 : 0;
  const uint16_t end = length < kDocCapacity ? length : kDocCapacity;
  if (end == 0 || !IsTitleFlag(block.DocText[0])) return "";
  std::string title;
  // Starts at 1 to leave out the flag byte. A tab becomes one blank, and other bytes below 32 are
  // dropped.
  for (uint16_t i = 1; i < end && block.DocText[i] != kCarriageReturn; ++i) {
    const uint8_t b = block.DocText[i];
    if (b == kTab) {
      title += ' ';
    } else if (b >= 32) {
      title += Utf8(ScreenGlyph(b));
    }
  }
  // For a title of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
  // everything is erased and callers see no title.
  title.erase(title.find_last_not_of(' ') + 1);
  return title;
}

std::string UsageText(const std::string& program, const DocumentBlock& block,
                      const ReaderPlatform& platform) {
  const std::string title = TitleOf(block);
  std::string text = UsageLines(program) + "\n" + program +
                     " shows the document it carries on an 80 x 25 PC text screen in the\n" +
                     platform.screen +
                     ": the title on row 1, the text on rows 2 to 24, key help and the\n"
                     "number of the bottom line on row 25.\n";
  if (!title.empty()) text += "It carries \"" + title + "\".\n";
  // Passes true without asking MayBePrinted, so the manual's reader lists the print keys and the
  // printer setting whatever its title flag.
  text += "\n" + KeysText(true) + "\n" + ColourText() + "\n" + SettingsText(true, platform) + "\n" +
          platform.exit_status + "\n" + platform.manual;
  return text;
}

std::string PackedReaderUsageText(const std::string& program, const DocumentBlock& block,
                                  const ReaderPlatform& platform) {
  const std::string title = TitleOf(block);
  // One answer governs both the keys and the settings, so SELFDOC_PRINTER is never described
  // without the print keys or the reverse.
  const bool printable = MayBePrinted(block);
  std::string text = UsageLines(program) + "\n";
  text += title.empty()
              ? program + " is a document with its own reader.\n"
              : program + " is a document with its own reader. Its title:\n\n  " + title + "\n";
  text += "\n" + std::string(platform.run_it) + "\n" + KeysText(printable) + "\n" + ColourText() +
          "\n" + SettingsText(printable, platform) + "\n" + platform.exit_status + "\n" + program +
          " --version shows the selfdoc version its reader comes from.\n";
  return text;
}

std::string HelpText(const std::string& program, const DocumentBlock& block,
                     uint64_t built_in_digest, const ReaderPlatform& platform) {
  // The digest is computed from the block on each call, so the choice follows the document
  // actually carried, not the program's name.
  return BlockDigest(block) == built_in_digest ? UsageText(program, block, platform)
                                               : PackedReaderUsageText(program, block, platform);
}

std::string VersionText(const std::string& program, const ReaderPlatform& platform) {
  const std::string version = std::string("selfdoc ") + SELFDOC_VERSION;
  // Ignoring case lets SELFDOC.EXE count as selfdoc.exe. A reader renamed to notes prints its own
  // name first, as in "notes (selfdoc unknown)" for a build without a version.
  const bool stock = SameIgnoringCase(program, platform.stock_name);
  return (stock ? version : program + " (" + version + ")") + "\n";
}

Adapter AdapterFromSetting(const char* value, std::string& warning) {
  warning.clear();
  Adapter adapter = Adapter::kVga;
  // The order matters: null is tested before the value is read, and AdapterNamed, which fills in
  // adapter, runs only for a non-empty value. Unset and empty settings therefore return the VGA
  // set above.
  if (value == nullptr || *value == '\0' || AdapterNamed(value, adapter)) return adapter;
  warning = std::string("selfdoc: SELFDOC_ADAPTER=") + value +
            " names no adapter (mda, hercules, cga, ega or vga); using vga\n";
  return Adapter::kVga;
}

}  // namespace selfdoc
