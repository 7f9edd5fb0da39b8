// The Windows console reader: selfdoc.exe, started from cmd, PowerShell or Windows
// Terminal, or opened with a double click in a console window of its own.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/windows/printer_target.h"
#include "pc/windows/windows_pc.h"
#include "programs/builtin_document.h"
#include "programs/reader_texts.h"

namespace {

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

// UTF-8 text as UTF-16; the reader's texts hold only characters of the basic plane.
std::wstring Wide(const std::string& utf8) {
  std::wstring wide;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    uint32_t ch = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) ch = ch << 6 | (utf8[i + k] & 0x3F);
    wide += static_cast<wchar_t>(ch);
    i += length;
  }
  return wide;
}

// Writes text (UTF-8) on standard output (or the console); exit status 0, or 1 when it could
// not be written.
int Answer(const std::string& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(out, &mode)) {
    std::wstring lines;
    for (const wchar_t ch : Wide(text))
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

// Writes text on standard error, its lines ended as Windows ends them.
void Warn(const std::string& text) {
  std::string lines;
  for (const char ch : text) lines += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), lines.data(), static_cast<DWORD>(lines.size()),
            &written, nullptr);
}

std::u16string ProgramName(const wchar_t* path) {
  std::u16string name = path != nullptr && path[0] != L'\0'
                            ? std::u16string(path, path + wcslen(path))
                            : std::u16string(u"selfdoc");
  const size_t slash = name.find_last_of(u"\\/");
  if (slash != std::u16string::npos) name = name.substr(slash + 1);
  return name;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace selfdoc;
  std::vector<std::u16string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i], argv[i] + wcslen(argv[i]));
  const std::string program = Narrow(ProgramName(argc > 0 ? argv[0] : nullptr));
  std::vector<std::string> narrow_args;
  for (const std::u16string& arg : args) narrow_args.push_back(Narrow(arg));
  switch (InfoRequestOf(narrow_args)) {
    case InfoRequest::kHelp:
      return Answer(HelpText(program, kBuiltInDocument, kBuiltInDocumentDigest, kWindowsReader));
    case InfoRequest::kVersion:
      return Answer(VersionText(program, kWindowsReader));
    case InfoRequest::kNone:
      break;
  }
  WindowsPc::Settings settings;
  std::string adapter_warning;
  // A name with a letter beyond ASCII names no adapter; Narrow makes it a question mark.
  settings.adapter =
      AdapterFromSetting(Narrow(Setting(L"SELFDOC_ADAPTER")).c_str(), adapter_warning);
  Warn(adapter_warning);
  settings.printer = windows_console::PrinterTargetOf(Setting(L"SELFDOC_PRINTER"));
  settings.cells = Lower(Setting(L"SELFDOC_CONSOLE")) == u"cells";
  const std::wstring title = Wide(TitleOf(kBuiltInDocument));
  settings.title.assign(title.begin(), title.end());
  if (settings.title.empty()) settings.title = ProgramName(argc > 0 ? argv[0] : nullptr);
  // The run ends the process from within, so the PC is never destroyed: a print run
  // still going when the reader ends is left to end by itself, its pipe closed.
  WindowsPc pc(settings);
  pc.SetArguments(args);
  StartProgram(pc, kBuiltInDocument);
}
