#include "packer/web_page.h"

#include <algorithm>
#include <cstring>

#include "packer/diagnostics.h"

namespace selfdoc::pack {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kWasmMagic[4] = {0, 'a', 's', 'm'};

// Where the module's text starts and ends in the page; npos when there is no element.
struct ModuleText {
  size_t begin = std::string::npos;
  size_t end = std::string::npos;
};

size_t Find(const std::vector<uint8_t>& bytes, const char* text, size_t from) {
  const size_t n = std::strlen(text);
  const auto it =
      std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), text, text + n);
  return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

ModuleText LocateModuleText(const std::vector<uint8_t>& page) {
  ModuleText text;
  const size_t start = Find(page, kModuleElementStart, 0);
  if (start == std::string::npos) return text;
  text.begin = start + std::strlen(kModuleElementStart);
  text.end = Find(page, kModuleElementEnd, text.begin);
  return text;
}

int Sextet(char c) {
  const char* at = std::strchr(kAlphabet, c);
  return (c == '\0' || at == nullptr) ? -1 : static_cast<int>(at - kAlphabet);
}

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t group =
        bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint32_t group = 0;
  int sextets = 0, padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = Sextet(c);
    if (value < 0 || padding > 0) return false;
    group = group << 6 | static_cast<uint32_t>(value);
    if (++sextets == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      sextets = 0;
    }
  }
  if (sextets == 1 || (sextets == 0 && padding != 0) || (sextets > 0 && sextets + padding != 4)) {
    return false;
  }
  if (sextets >= 2) bytes.push_back(static_cast<uint8_t>(group >> (sextets == 2 ? 4 : 10)));
  if (sextets == 3) bytes.push_back(static_cast<uint8_t>(group >> 2));
  return true;
}

bool IsWebPage(const std::vector<uint8_t>& file) {
  return LocateModuleText(file).begin != std::string::npos;
}

std::vector<uint8_t> PageModule(const std::vector<uint8_t>& page, const std::string& file_name) {
  const ModuleText text = LocateModuleText(page);
  if (text.begin == std::string::npos || text.end == std::string::npos) {
    throw ToolError(kExitUsage, file_name +
                                    ": the page's module element is not closed: not a "
                                    "usable selfdoc page");
  }
  std::vector<uint8_t> module;
  const std::string base64(page.begin() + static_cast<std::ptrdiff_t>(text.begin),
                           page.begin() + static_cast<std::ptrdiff_t>(text.end));
  if (!Base64Decode(base64, module) || module.size() < 8 ||
      !std::equal(kWasmMagic, kWasmMagic + 4, module.begin())) {
    throw ToolError(kExitUsage, file_name +
                                    ": the page's module element holds no WebAssembly module: "
                                    "not a usable selfdoc page");
  }
  return module;
}

std::vector<uint8_t> PageWithModule(const std::vector<uint8_t>& page,
                                    const std::vector<uint8_t>& module) {
  const ModuleText text = LocateModuleText(page);
  if (text.begin == std::string::npos || text.end == std::string::npos) {
    throw ToolError(kExitUsage, "the page has no module element to hold the module");
  }
  const std::string base64 = Base64Encode(module);
  std::vector<uint8_t> result(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(text.begin));
  result.insert(result.end(), base64.begin(), base64.end());
  result.insert(result.end(), page.begin() + static_cast<std::ptrdiff_t>(text.end), page.end());
  return result;
}

std::vector<uint8_t> BlockHolder(const std::vector<uint8_t>& file, const std::string& file_name) {
  return IsWebPage(file) ? PageModule(file, file_name) : file;
}

}  // namespace selfdoc::pack
