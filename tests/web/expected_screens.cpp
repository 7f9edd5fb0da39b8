// What the test PC shows for the document of a web page reader after each key of a
// script: the reference that the page's cells are compared with in the browser.
//
// Usage: selfdoc_web_expect [--printed FILE] PAGE.html ADAPTER ARGS KEY...
// ADAPTER is mda, hercules, cga, ega or vga; ARGS is the reader's command tail ("" for none). Each
// KEY is a key name (Down, Up, PgDn, PgUp, Home, End, Ctrl-PgUp, Ctrl-PgDn, Left, Right, Ins, Del,
// Enter, Esc, Backspace, Space, Shift-F3) or one printable ASCII character. Writes one line of JSON
// per screen, the first before any key: the cells as "glyph" and attribute, the cursor,
// whether bit 7 blinks, and whether the reader has ended. The PC's printer is ready and
// shows every page before printing, as the page's is; --printed writes what it got after
// all the keys to FILE. Files the reader writes land in the working directory.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/cp437.h"
#include "packer/reader_file.h"
#include "packer/web_page.h"
#include "programs/test/harness.h"

namespace {

using selfdoc::TestPc;

// The BIOS words a PC keyboard gives for the keys the tests press.
uint16_t KeyWord(const std::string& name) {
  static const std::map<std::string, uint16_t> kNamed = {
      {"Down", 0x5000},    {"Up", 0x4800},    {"PgDn", 0x5100},      {"PgUp", 0x4900},
      {"Home", 0x4700},    {"End", 0x4F00},   {"Ctrl-PgUp", 0x8400}, {"Ctrl-PgDn", 0x7600},
      {"Left", 0x4B00},    {"Right", 0x4D00}, {"Ins", 0x5200},       {"Del", 0x5300},
      {"Enter", 0x1C0D},   {"Esc", 0x011B},   {"Backspace", 0x0E08}, {"Space", 0x3920},
      {"Shift-F3", 0x5600}};
  if (const auto it = kNamed.find(name); it != kNamed.end()) return it->second;
  if (name.size() != 1 || name[0] < 0x21 || name[0] > 0x7E) {
    throw std::runtime_error("unknown key " + name);
  }
  // Scan codes of the main block, by the unshifted character of each key.
  static const std::string kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                      "\\zxcvbnm,./"};
  static const uint8_t kFirstScan[] = {2, 16, 30, 43};
  static const std::string kShifted = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>?";
  static const std::string kUnshifted = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./";
  char base = name[0];
  if (const size_t at = kShifted.find(base); at != std::string::npos) base = kUnshifted[at];
  for (int row = 0; row < 4; ++row) {
    if (const size_t at = kRows[row].find(base); at != std::string::npos) {
      return static_cast<uint16_t>((kFirstScan[row] + at) << 8 | static_cast<uint8_t>(name[0]));
    }
  }
  return static_cast<uint8_t>(name[0]);
}

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Glyph(uint8_t code) {
  if (code == 0) return " ";
  uint8_t bytes[4];
  const uint8_t n = selfdoc::EncodeUtf8(selfdoc::Cp437Glyph(code), bytes);
  return std::string(reinterpret_cast<const char*>(bytes), n);
}

std::string ScreenJson(selfdoc::ReaderRun& run) {
  std::string json = "{\"glyphs\":[";
  std::string attrs = "\"attrs\":[";
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool first = row == 1 && column == 1;
      json += (first ? "" : ",") + JsonString(Glyph(run.Char(column, row)));
      attrs += (first ? "" : ",") + std::to_string(run.Attr(column, row));
    }
  }
  json += "]," + attrs + "]";
  json += ",\"cursor\":" + std::string(run.pc.CursorVisible() ? "true" : "false");
  json += ",\"cursorColumn\":" + std::to_string(run.pc.CursorColumn() - 1);
  json += ",\"cursorRow\":" + std::to_string(run.pc.CursorRow() - 1);
  json += ",\"monochrome\":" + std::string(IsMonochrome(run.pc.adapter()) ? "true" : "false");
  json += ",\"blink\":" + std::string(run.pc.BlinkEnabled() ? "true" : "false");
  json += ",\"ended\":" + std::string(run.Ended() ? "true" : "false") + "}";
  return json;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selfdoc;
  Adapter adapter = Adapter::kVga;
  const char* printed = nullptr;
  if (argc > 2 && std::strcmp(argv[1], "--printed") == 0) {
    printed = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc < 4 || !AdapterNamed(argv[2], adapter)) {
    std::cerr << "Usage: selfdoc_web_expect [--printed FILE] PAGE.html ADAPTER ARGS KEY...\n";
    return 2;
  }
  try {
    const std::vector<uint8_t> module = pack::BlockHolder(
        pack::ReadWholeFile(argv[1], "the page", pack::kProgramFileLimit), argv[1]);
    auto block = std::make_unique<DocumentBlock>();
    const size_t offset = pack::LocateBlock(module, argv[1]);
    std::copy(module.begin() + static_cast<std::ptrdiff_t>(offset),
              module.begin() + static_cast<std::ptrdiff_t>(offset + kDocumentBlockSize),
              reinterpret_cast<uint8_t*>(block.get()));
    const std::vector<std::string> args = std::string(argv[3]).empty()
                                              ? std::vector<std::string>{}
                                              : std::vector<std::string>{argv[3]};
    std::vector<std::string> keys(argv + 4, argv + argc);
    // One run for each number of keys: the screen the reader shows when it next waits.
    for (size_t count = 0; count <= keys.size(); ++count) {
      auto copy = std::make_unique<DocumentBlock>(*block);
      ReaderRun run(std::move(copy), adapter, args);
      run.printer.previews_pages = true;  // like the page's printer
      for (size_t i = 0; i < count; ++i) {
        const uint16_t word = KeyWord(keys[i]);
        run.pc.PressChar(static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8));
      }
      run.Run();
      std::cout << ScreenJson(run) << "\n";
      if (printed != nullptr && count == keys.size()) {
        std::ofstream(printed, std::ios::binary) << run.printer.bytes;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "selfdoc_web_expect: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
