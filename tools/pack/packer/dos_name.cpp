/*
 * Checks the last part of a path against the DOS naming rule and builds a substitute when it
 * fails.
 */
#include "packer/dos_name.h"

#include <cctype>
#include <cstring>

namespace selfdoc::pack {
namespace {

constexpr size_t kBaseLength = 8;

bool IsDosNameCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u >= 0x80 || std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool IsProgramExtension(const std::string& extension) {
  std::string upper;
  for (char c : extension) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "EXE" || upper == "COM";
}

}  // namespace

std::optional<std::string> DosProgramNameFor(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // The first full stop ends the base, so a second one spoils the extension: "my program.v2.exe"
  // has the extension "v2.exe" and is refused. Its base then loses the blank and is cut to eight
  // characters, giving "MYPROGRA.EXE". A base with no usable character falls back to "SELFDOC".
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  bool good = dot != std::string::npos && !base.empty() && base.size() <= kBaseLength &&
              IsProgramExtension(name.substr(dot + 1));
  for (char c : base) good = good && IsDosNameCharacter(c);
  if (good) return std::nullopt;

  std::string suggestion;
  for (char c : base) {
    if (suggestion.size() < kBaseLength && IsDosNameCharacter(c)) {
      suggestion += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return (suggestion.empty() ? std::string("SELFDOC") : suggestion) + ".EXE";
}

}  // namespace selfdoc::pack
