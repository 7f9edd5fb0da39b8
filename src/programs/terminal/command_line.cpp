/*
 * Turns a file name typed in place of a colour number into a hint with selfdoc-pack commands to
 * copy. ReadFileHint checks the file, derives an output name from it and passes both names through
 * ShellWord.
 */
#include "programs/terminal/command_line.h"

#include <sys/stat.h>

namespace selfdoc {

namespace {

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for the reader of `file`, in the current folder and never the file itself.
std::string ReaderNameFor(const std::string& file) {
  std::string name = BaseName(file);
  // The last dot counts, and not a leading one: notes.txt gives notes, a.tar.gz gives a.tar, while
  // .profile gives .profile-reader.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) return name.substr(0, dot);
  return name + "-reader";
}

}  // namespace

std::string ShellWord(const std::string& path) {
  bool plain = !path.empty();
  for (const char c : path) {
    const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string("_./+-=,:%@").find(c) != std::string::npos;
    plain = plain && safe;
  }
  if (plain) return path;
  std::string quoted = "'";
  // No escape works inside single quotes, so each quote closes the word, adds \' and reopens it:
  // it's becomes 'it'\''s'. An empty path becomes ''.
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
