/*
 * Picks the reader executable a packing starts from, swaps the document block inside it for the
 * newly converted text, and warns when the output's name would keep the result from starting.
 * ReaderWith drives the work: it loads the file through ReadReader, finds and replaces the one
 * block, and for a web page puts the changed module and the readable text back into the page.
 * Nothing here writes a file; the result is handed back in memory, and a failure comes out as an
 * exception. The warning functions judge the bytes and the name, and only print.
 */
#include "packer/reader_copy.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "packer/commands.h"
#include "packer/dos_name.h"
#include "packer/page_text.h"
#include "packer/reader_file.h"
#include "packer/text_options.h"
#include "packer/web_page.h"

namespace selfdoc::pack {
namespace {

// For /usr/bin/x this gives /usr/bin, for /x it gives /, and for a bare x the current folder.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ReaderCopy ReadReader(const PackArgs& p, const std::string& self_path) {
  const Target& target = p.target != nullptr ? *p.target : kTargets[0];
  const std::string reader = p.reader.value_or(DirectoryOf(self_path) + "/" + target.reader);
  // ReadWholeFile would take "-" as standard input, but the copy's mode has to come from a stat of
  // a named file.
  if (reader == "-") throw UsageError("the reader must be a file, not standard input");
  struct stat st {};
  // Only the default reader gets the advice below; a path given with --reader goes on to
  // ReadWholeFile, which reports its own failure.
  if (!p.reader && stat(reader.c_str(), &st) != 0) {
    // Taken before the next stat, which can overwrite errno.
    const std::string error = std::strerror(errno);
    const std::string folder = DirectoryOf(self_path);
    struct stat cache {};
    if (errno == ENOENT && stat((folder + "/CMakeCache.txt").c_str(), &cache) == 0) {
      // The packer of a build folder: the reader is one build away.
      const std::string dir = folder.find_first_not_of(
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789/._-") == std::string::npos
                                  ? folder
                                  : ShellQuote(folder);
      // A target with a build option must be configured before it is built, so its advice is two
      // commands; one without needs only the build.
      const std::string build = target.build_option == nullptr
                                    ? "cmake --build " + dir + " --target " + target.build_target
                                    : "cmake -B " + dir + " -D" + target.build_option +
                                          "=ON && cmake --build " + dir + " --target " +
                                          target.build_target;
      throw ToolError(kExitUsage, "the reader for --target " + std::string(target.name) + ", " +
                                      reader + ", is not built yet; build it with: " + build);
    }
    throw ToolError(kExitUsage, "cannot read the reader " + reader +
                                    ", the default one beside selfdoc-pack: " + error +
                                    "; name the reader to copy with --reader PATH, or choose "
                                    "one with --target (" +
                                    TargetNames() + ")");
  }
  ReaderCopy copy{reader, ReadWholeFile(reader, "the reader", kProgramFileLimit), 0};
  if (stat(reader.c_str(), &st) != 0) {
    throw ToolError(kExitUsage, "cannot read the reader " + reader);
  }
  // Keeps the permission bits alone: 0100755 from stat becomes 0755, without the file type or a
  // set-user-ID bit.
  copy.mode = st.st_mode & 0777;
  return copy;
}

// The reader carrying the converted document in place of its own.
ReaderCopy ReaderWith(const ConvertedText& converted, const PackArgs& p,
                      const std::string& self_path) {
  ReaderCopy copy = ReadReader(p, self_path);
  const std::string& reader = copy.path;
  // A web page keeps the block in its module.
  std::vector<uint8_t> holder = BlockHolder(copy.exe, reader);
  const size_t offset = LocateBlock(holder, reader);
  DecodeBlock(holder, offset, reader);  // refuses a block that is not one
  const std::vector<uint8_t> block = EncodeBlock(converted.text, AttributesOf(p.text));
  // The new block has the size of the old one, and DecodeBlock has checked that this much room
  // follows the offset, so the copy stays inside the holder and nothing after it moves.
  std::copy(block.begin(), block.end(), holder.begin() + static_cast<std::ptrdiff_t>(offset));
  if (FindMarkers(holder).size() != 1) {
    throw ToolError(kExitUsage, reader +
                                    ": the new block would make a second block marker with "
                                    "the bytes around it; nothing written");
  }
  // A page also shows the document's title and text before its script runs, and says
  // their language: --lang, else what the source says, else English.
  const std::string lang = p.lang.value_or(converted.lang.value_or(kDefaultPageLanguage));
  // Only an explicit --lang is refused; a language that comes from the source is simply not used
  // for other readers.
  if (p.lang && !IsWebPage(copy.exe)) {
    throw UsageError("--lang sets the language of a web page reader; " + reader + " is not one");
  }
  copy.exe = IsWebPage(copy.exe)
                 ? PageWithDocumentText(PageWithModule(copy.exe, holder), converted.text, lang)
                 : std::move(holder);
  return copy;
}

// A DOS reader is started by its name, which DOS keeps short; a Windows reader, an MZ
// file too, is told by the PE signature that the word at 3Ch of its header leads to.
bool IsWindowsProgram(const std::vector<uint8_t>& exe) {
  // The word is little-endian: bytes 80 00 00 00 at 3Ch give 0x80. Bytes past the end of a short
  // file count as zero.
  constexpr size_t kNewHeaderOffset = 0x3C;
  const bool mz = exe.size() >= 2 && exe[0] == 'M' && exe[1] == 'Z';
  size_t pe = 0;
  for (size_t k = 0; k < 4 && kNewHeaderOffset + k < exe.size(); ++k) {
    pe |= static_cast<size_t>(exe[kNewHeaderOffset + k]) << (8 * k);
  }
  // The size test comes before the subtraction, which would wrap for a file under four bytes; the
  // bound then keeps all four signature reads inside the file.
  return mz && pe > 0 && exe.size() >= 4 && pe <= exe.size() - 4 && exe[pe] == 'P' &&
         exe[pe + 1] == 'E' && exe[pe + 2] == 0 && exe[pe + 3] == 0;
}

void WarnOfDosName(const std::vector<uint8_t>& exe, const std::string& output, std::ostream& err) {
  const bool mz = exe.size() >= 2 && exe[0] == 'M' && exe[1] == 'Z';
  const std::optional<std::string> name =
      mz && !IsWindowsProgram(exe) ? DosProgramNameFor(output) : std::nullopt;
  if (!name) return;
  const size_t slash = output.rfind('/');
  err << kPackName
      << ": warning: " << (slash == std::string::npos ? output : output.substr(slash + 1))
      << " is no DOS program name (at most 8 letters or digits, then .EXE), so DOS cannot "
         "start it so named; give it a name such as "
      << *name << " on the DOS disk\n";
}

void WarnOfExtension(const std::vector<uint8_t>& exe, const std::string& output,
                     std::ostream& err) {
  const bool page = IsWebPage(exe);
  const bool windows = !page && IsWindowsProgram(exe);
  if (!page && !windows) return;
  std::string lower = output;
  // Lowers ASCII letters only, whatever the locale, so READER.HTM passes as .htm.
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const auto ends_with = [&](const std::string& end) {
    // Strictly longer, so an output that is nothing but ".html" still gets the warning.
    return lower.size() > end.size() &&
           lower.compare(lower.size() - end.size(), end.size(), end) == 0;
  };
  if (page && !ends_with(".html") && !ends_with(".htm")) {
    err << kPackName << ": warning: " << output
        << " does not end in .html, so a browser may not open it as a page; name it such as "
        << output << ".html\n";
  } else if (windows && !ends_with(".exe")) {
    err << kPackName << ": warning: " << output
        << " does not end in .exe, so Windows cannot start it so named; name it such as " << output
        << ".exe\n";
  }
}

}  // namespace selfdoc::pack
