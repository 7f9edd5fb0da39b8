// The Windows console reader: selfdoc.exe, started from cmd, PowerShell or Windows
// Terminal, or opened with a double click in a console window of its own.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/frontend/glyphs.h"
#include "pc/windows/printer_target.h"
#include "pc/windows/windows_pc.h"
#include "programs/builtin_document.h"

#ifndef SELFDOC_VERSION
#define SELFDOC_VERSION "unknown"
#endif

namespace {

using selfdoc::Adapter;

std::u16string Setting(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value == nullptr ? std::u16string() : std::u16string(value, value + wcslen(value));
}

std::u16string Lower(std::u16string text) {
  for (char16_t& ch : text) {
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
  }
  return text;
}

// Writes text on standard output (or the console); exit status 0, or 1 when it could
// not be written.
int Answer(const std::string& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(out, &mode)) {
    std::wstring wide(text.begin(), text.end());
    std::wstring lines;
    for (const wchar_t ch : wide)
      lines += ch == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, ch);
    return WriteConsoleW(out, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr)
               ? 0
               : 1;
  }
  std::string lines;
  for (const char ch : text) lines += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return WriteFile(out, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
                 written == lines.size()
             ? 0
             : 1;
}

std::string Narrow(const std::u16string& text) {
  std::string narrow;
  for (const char16_t ch : text) narrow += ch < 0x80 ? static_cast<char>(ch) : '?';
  return narrow;
}

void Warn(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

// The adapter that SELFDOC_ADAPTER asks for: a VGA when it is unset or empty, and for a
// value that names no adapter, which is told on standard error.
Adapter AdapterFromSetting(const std::u16string& value) {
  Adapter adapter = Adapter::kVga;
  if (value.empty()) return adapter;
  const std::string name = Narrow(value);
  if (name.find('?') == std::string::npos && selfdoc::AdapterNamed(name.c_str(), adapter)) {
    return adapter;
  }
  Warn("selfdoc: SELFDOC_ADAPTER=" + name +
       " names no adapter (mda, hercules, cga, ega or vga); using vga\r\n");
  return Adapter::kVga;
}

// The title line of the document, for the console's title bar; empty when it has none.
std::u16string TitleOf(const selfdoc::DocumentBlock& block) {
  const uint16_t length = block.DocLength() > 0 ? block.DocLength() - 1 : 0;
  const uint16_t end = length < selfdoc::kDocCapacity ? length : selfdoc::kDocCapacity;
  if (end == 0 || !selfdoc::IsTitleFlag(block.DocText[0])) return u"";
  std::u16string title;
  for (uint16_t i = 1; i < end && block.DocText[i] != selfdoc::kCarriageReturn; ++i) {
    const uint8_t b = block.DocText[i];
    if (b == selfdoc::kTab) {
      title += u' ';
    } else if (b >= 32) {
      title += static_cast<char16_t>(selfdoc::ScreenGlyph(b));
    }
  }
  title.erase(title.find_last_not_of(u' ') + 1);
  return title;
}

std::u16string ProgramName(const wchar_t* path) {
  std::u16string name = path != nullptr && path[0] != L'\0'
                            ? std::u16string(path, path + wcslen(path))
                            : std::u16string(u"selfdoc");
  const size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name = name.substr(slash + 1);
  return name;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program + " [COLOUR]\n       " + program +
         " --help | --version\n"
         "\n" +
         program +
         " shows the document it carries on an 80 x 25 PC text screen in the\n"
         "console: the title on row 1, the text on rows 2 to 24, key help and the number\n"
         "of the bottom line on row 25. Keys: the arrows, PgUp, PgDn, Home and End move,\n"
         "and so do j or Enter, k, b, < and >; 1 to 9 jump from a menu entry; F or /\n"
         "finds, R or N finds again; Backspace goes back; P prints or exports; ? or F1\n"
         "shows the keys; Esc or Q leaves, Ctrl-C at once.\n"
         "\n"
         "COLOUR chooses one of the colour schemes 0 to 18 (decimal, or $ and hexadecimal\n"
         "digits); without it the document's own colours are used.\n"
         "\n"
         "Settings:\n"
         "  SELFDOC_ADAPTER  the emulated display adapter: mda, hercules, cga, ega, or\n"
         "                   vga (the default)\n"
         "  SELFDOC_PRINTER  where the printer port LPT1 goes: a file, a device such as\n"
         "                   LPT2 or COM1 (the default is LPT1), or | and a command that\n"
         "                   reads the print run\n"
         "  SELFDOC_CONSOLE  cells: draw the screen as character cells even where the\n"
         "                   console takes virtual terminal sequences\n"
         "\n"
         "Exit status: 0 after Esc or Q and after a refused colour number, 255 after\n"
         "Ctrl-C or Ctrl-Break, 1 without a console to show the document on.\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace selfdoc;
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i], argv[i] + wcslen(argv[i]));
  const std::string program = Narrow(ProgramName(argc > 0 ? argv[0] : nullptr));
  if (args.size() == 1 && args[0] == u"--help") return Answer(UsageText(program));
  if (args.size() == 1 && args[0] == u"--version") {
    return Answer(program + " (selfdoc " + SELFDOC_VERSION + ")\n");
  }
  WindowsPc::Settings settings;
  settings.adapter = AdapterFromSetting(Setting(L"SELFDOC_ADAPTER"));
  settings.printer = windows_console::PrinterTargetOf(Setting(L"SELFDOC_PRINTER"));
  settings.cells = Lower(Setting(L"SELFDOC_CONSOLE")) == u"cells";
  settings.title = TitleOf(kBuiltInDocument);
  if (settings.title.empty()) settings.title = ProgramName(argc > 0 ? argv[0] : nullptr);
  // The run ends the process from within, so the PC is never destroyed: a print run
  // still going when the reader ends is left to end by itself, its pipe closed.
  WindowsPc pc(settings);
  pc.SetArguments(args);
  StartProgram(pc, kBuiltInDocument);
}
