// The Windows reader's virtual terminal surface on a real terminal: runs the reader with
// its manual on the test PC, with the keys named on the command line, and shows every
// screen it waits on through the shared presenter and the surface's sequences, written
// to standard output as UTF-8. When the keys are done it keeps the last screen up until
// standard input ends, so that a test can read the terminal and compare it with the
// terminal reader's after the same keys. Wine's console shows these sequences out of
// place, so they are checked here.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

#include "app/run_viewer.h"
#include "common/cp437.h"
#include "pc/frontend/presenter.h"
#include "pc/test/test_pc.h"
#include "pc/windows/vt_screen.h"
#include "programs/builtin_document.h"

namespace selfdoc {
namespace {

class Terminal final : public windows_console::TextConsole {
 public:
  int Columns() const override { return 80; }
  int Rows() const override { return 25; }
  void WriteText(const std::u16string& text) override {
    std::string bytes;
    for (const char16_t ch : text) {
      uint8_t utf8[4];
      bytes.append(reinterpret_cast<const char*>(utf8), EncodeUtf8(ch, utf8));
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }
};

// The test PC, its screen shown at every wait for a key.
class PresentedPc final : public TestPc {
 public:
  explicit PresentedPc(Surface& surface) : presenter_(surface) {}

 protected:
  void WaitForKey() override {
    presenter_.Present(ScreenStateOf(Video()));
    TestPc::WaitForKey();
  }
  void ScreenScrolled(const ScrollEvent& event) override {
    TestPc::ScreenScrolled(event);
    presenter_.Scrolled(event);
  }

 private:
  Presenter presenter_;
};

void Script(PresentedPc& pc, const std::string& key) {
  static const std::map<std::string, uint8_t> kScans = {
      {"Up", 72},  {"Down", 80}, {"PgUp", 73}, {"PgDn", 81},  {"Home", 71},
      {"End", 79}, {"F1", 59},   {"Left", 75}, {"Right", 77}, {"Del", 83}};
  if (const auto it = kScans.find(key); it != kScans.end()) {
    pc.Press(it->second);
  } else if (key == "Enter") {
    pc.PressChar('\r', 0x1C);
  } else if (key == "BSpace") {
    pc.PressChar('\b', 0x0E);
  } else if (key == "Space") {
    pc.PressChar(' ', 0x39);
  } else {
    pc.Type(key);
  }
}

}  // namespace
}  // namespace selfdoc

int main(int argc, char** argv) {
  using namespace selfdoc;
  Terminal terminal;
  windows_console::VtScreen screen(terminal);
  terminal.WriteText(windows_console::VtScreen::StartSequence());
  PresentedPc pc(screen);
  for (int i = 1; i < argc; ++i) Script(pc, argv[i]);
  try {
    StartProgram(pc, kBuiltInDocument);
  } catch (const KeysExhausted&) {
  } catch (const ProcessEnded&) {
  }
  // The last screen stays up until the test is done with it.
  char byte;
  while (::read(STDIN_FILENO, &byte, 1) > 0) {
  }
  terminal.WriteText(windows_console::VtScreen::EndSequence());
  return 0;
}
