// selfdoc-page-keys: writes the PC's key codes (common/pc_keys.h) and the screen's
// geometry (common/screen_geometry.h) into the page template's script at build time, so
// that the page gives the reader the codes the other readers give and lays out the screen
// they lay out. Replaces the line that holds the marker with the script's constants:
//   COLUMNS, ROWS, PAGE_LINES  the screen's columns and rows, and the body lines of a page
//   SCAN      the scan code of a key by its place (the browser's KeyboardEvent.code)
//   EXTENDED  the codes of a key without a character: plain, with Shift, Ctrl and Alt
//   CONTROL   the key words of keys with a character of their own whatever the modifiers
//   CTRL_ENTER  Enter's key word with Ctrl
//   KEY       the key words that the wheel, swipes and the key bar give
//   SCAN_OF_CHAR  the scan code of a character the on-screen keyboard types
// Usage: selfdoc-page-keys TEMPLATE.html OUT.html
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/pc_keys.h"
#include "common/screen_geometry.h"

namespace {

using namespace selfdoc;

constexpr const char* kMarker = "/* @PC_KEY_CODES@ */";

std::string Hex(uint16_t word) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(word >> shift) & 0xF];
  return text;
}

std::vector<std::pair<std::string, uint8_t>> PlaceScans() {
  std::vector<std::pair<std::string, uint8_t>> scans = {{"Escape", scan::kEsc}};
  for (uint8_t d = 1; d <= 9; ++d) scans.emplace_back("Digit" + std::to_string(d), scan::Digit(d));
  scans.insert(scans.end(), {{"Digit0", scan::Digit(0)},
                             {"Minus", scan::kMinus},
                             {"Equal", scan::kEquals},
                             {"Backspace", scan::kBackspace},
                             {"Tab", scan::kTab}});
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    scans.emplace_back(std::string("Key") + letter, scan::kLetters[letter - 'A']);
  }
  scans.insert(scans.end(), {{"BracketLeft", scan::kBracketLeft},
                             {"BracketRight", scan::kBracketRight},
                             {"Enter", scan::kEnter},
                             {"Semicolon", scan::kSemicolon},
                             {"Quote", scan::kQuote},
                             {"Backquote", scan::kBackquote},
                             {"Backslash", scan::kBackslash},
                             {"Comma", scan::kComma},
                             {"Period", scan::kPeriod},
                             {"Slash", scan::kSlash},
                             {"NumpadMultiply", scan::kKeypadMultiply},
                             {"Space", scan::kSpace},
                             {"NumpadSubtract", scan::kKeypadMinus},
                             {"NumpadAdd", scan::kKeypadPlus},
                             {"NumpadDecimal", scan::kDel},
                             {"IntlBackslash", scan::kExtraBackslash},
                             {"NumpadEnter", scan::kEnter},
                             {"NumpadDivide", scan::kSlash}});
  for (uint8_t d = 0; d <= 9; ++d) {
    scans.emplace_back("Numpad" + std::to_string(d), scan::kKeypadDigits[d]);
  }
  return scans;
}

std::string Codes(const scan::CursorKey& key) {
  std::string text = "[";
  for (int m = 0; m < 4; ++m) text += (m ? ", " : "") + std::to_string(key.codes[m]);
  return text + "]";
}

// The keys of the US layout that type a character, by that character unshifted.
std::vector<std::pair<char, uint8_t>> CharScans() {
  std::vector<std::pair<char, uint8_t>> scans;
  for (uint8_t d = 0; d <= 9; ++d) scans.emplace_back(static_cast<char>('0' + d), scan::Digit(d));
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    scans.emplace_back(letter, scan::kLetters[letter - 'a']);
  }
  scans.insert(scans.end(), {{'-', scan::kMinus},
                             {'=', scan::kEquals},
                             {'[', scan::kBracketLeft},
                             {']', scan::kBracketRight},
                             {';', scan::kSemicolon},
                             {'\'', scan::kQuote},
                             {'`', scan::kBackquote},
                             {'\\', scan::kBackslash},
                             {',', scan::kComma},
                             {'.', scan::kPeriod},
                             {'/', scan::kSlash},
                             {' ', scan::kSpace}});
  return scans;
}

// A character as a JavaScript string literal.
std::string Quoted(char ch) {
  return ch == '"' || ch == '\\' ? std::string("\"\\") + ch + '"' : std::string("\"") + ch + '"';
}

std::string Constants(const std::string& indent) {
  std::ostringstream out;
  out << indent << "const COLUMNS = " << int(kScreenColumns) << ", ROWS = " << int(kScreenRows)
      << ", PAGE_LINES = " << int(kPageLines) << ";\n";
  out << indent << "const SCAN = {";
  for (const auto& [name, code] : PlaceScans()) out << " " << name << ": " << int(code) << ",";
  out << " };\n" << indent << "const EXTENDED = {";
  const std::pair<const char*, scan::CursorKey> cursor_keys[] = {
      {"ArrowUp", scan::kUpKey},       {"ArrowDown", scan::kDownKey}, {"ArrowLeft", scan::kLeftKey},
      {"ArrowRight", scan::kRightKey}, {"Home", scan::kHomeKey},      {"End", scan::kEndKey},
      {"PageUp", scan::kPgUpKey},      {"PageDown", scan::kPgDnKey},  {"Insert", scan::kInsKey},
      {"Delete", scan::kDelKey}};
  for (const auto& [name, key] : cursor_keys) out << " " << name << ": " << Codes(key) << ",";
  // F11 and F12 stay the browser's.
  for (int n = 1; n <= 10; ++n) {
    const scan::CursorKey key{
        {scan::FunctionKey(n, scan::kPlain), scan::FunctionKey(n, scan::kShifted),
         scan::FunctionKey(n, scan::kCtrl), scan::FunctionKey(n, scan::kAlt)}};
    out << " F" << n << ": " << Codes(key) << ",";
  }
  out << " };\n"
      << indent << "const CONTROL = { Escape: " << Hex(KeyWord(scan::kEsc, 0x1B))
      << ", Enter: " << Hex(KeyWord(scan::kEnter, 0x0D))
      << ", Backspace: " << Hex(KeyWord(scan::kBackspace, 0x08))
      << ", Tab: " << Hex(KeyWord(scan::kTab, 0x09)) << " };\n"
      << indent << "const CTRL_ENTER = " << Hex(KeyWord(scan::kEnter, 0x0A)) << ";\n";
  const auto letter = [](char ch) {
    return KeyWord(scan::kLetters[ch - 'a'], static_cast<uint8_t>(ch));
  };
  const std::pair<const char*, uint16_t> words[] = {{"down", KeyWord(scan::kDown, 0)},
                                                    {"up", KeyWord(scan::kUp, 0)},
                                                    {"pageDown", KeyWord(scan::kPgDn, 0)},
                                                    {"pageUp", KeyWord(scan::kPgUp, 0)},
                                                    {"home", KeyWord(scan::kHome, 0)},
                                                    {"end", KeyWord(scan::kEnd, 0)},
                                                    {"find", letter('f')},
                                                    {"repeat", letter('r')},
                                                    {"print", letter('p')},
                                                    {"backspace", KeyWord(scan::kBackspace, 0x08)},
                                                    {"escape", KeyWord(scan::kEsc, 0x1B)}};
  out << indent << "const KEY = {";
  for (const auto& [name, word] : words) out << " " << name << ": " << Hex(word) << ",";
  out << " };\n" << indent << "const SCAN_OF_CHAR = {";
  for (const auto& [ch, code] : CharScans()) out << " " << Quoted(ch) << ": " << int(code) << ",";
  out << " };\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: selfdoc-page-keys TEMPLATE.html OUT.html\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "selfdoc-page-keys: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string page, line;
  bool replaced = false;
  while (std::getline(in, line)) {
    const size_t at = line.find(kMarker);
    if (at != std::string::npos && !replaced) {
      page += Constants(line.substr(0, at));
      replaced = true;
    } else {
      page += line + "\n";
    }
  }
  if (!replaced) {
    std::cerr << "selfdoc-page-keys: " << argv[1] << " has no line " << kMarker << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page;
  if (!out.flush()) {
    std::cerr << "selfdoc-page-keys: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
