// The terminal reader's bytes played in a terminal emulation: after every update the
// emulated terminal shows what the same screen drawn afresh shows, for the descriptions
// of several common terminals. The writer keeps the cursor, the look, the scroll region
// and the cursor's saved place from one update to the next; a slip in any of them
// leaves a wrong screen here.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/frontend/presenter.h"
#include "pc/terminal/terminal_writer.h"
#include "pc/terminal/terminfo_entry.h"
#include "programs/test/harness.h"
#include "terminal_screen.h"

namespace selfdoc {
namespace {

// A terminal surface whose bytes go into the emulation.
class EmulatedTerminal final : public Surface {
 public:
  explicit EmulatedTerminal(const TerminalCaps& caps) : writer_(caps, true) {
    writer_.SetSize(80, 25);
    screen_.Feed(writer_.StartSequence());
    writer_.Reset();
  }
  const bench::ScreenImage& image() const { return screen_.image(); }

  int Columns() const override { return writer_.Columns(); }
  int Rows() const override { return writer_.Rows(); }
  void Clear() override { writer_.Clear(); }
  bool ClearTo(const CellStyle& style) override { return writer_.ClearTo(style); }
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override {
    writer_.DrawRow(row, cells, changed, count);
  }
  void DrawRowAside(int row, const TerminalCell* cells, const bool* changed, int count) override {
    writer_.DrawRowAside(row, cells, changed, count);
  }
  void ExpectScrolls(int top, int bottom) override { writer_.ExpectScrolls(top, bottom); }
  void PutText(int column, int row, const std::string& text) override {
    writer_.PutText(column, row, text);
  }
  bool CanScroll() const override { return writer_.CanScroll(); }
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override {
    return writer_.Scroll(top, bottom, lines, up, fill);
  }
  void SetCursor(bool visible, int column, int row) override {
    writer_.SetCursor(visible, column, row);
  }
  void Flush() override {
    writer_.EndUpdate();
    screen_.Feed(writer_.Take());
  }

 private:
  TerminalWriter writer_;
  bench::TerminalScreen screen_;
};

// The test PC, its screen presented at every wait for a key, and each update held
// against the same screen presented on a new terminal.
class ReplayedPc final : public TestPc {
 public:
  ReplayedPc(const TerminalCaps& caps, std::string name)
      : caps_(caps), name_(std::move(name)), terminal_(caps), presenter_(terminal_) {}
  int updates = 0;

 protected:
  void WaitForKey() override {
    const ScreenState state = ScreenStateOf(Video());
    presenter_.Present(state);
    EmulatedTerminal fresh(caps_);
    Presenter(fresh).Present(state);
    ExpectSame(fresh.image(), state.CursorVisible);
    ++updates;
    TestPc::WaitForKey();
  }
  void ScreenScrolled(const ScrollEvent& event) override {
    TestPc::ScreenScrolled(event);
    presenter_.Scrolled(event);
  }

 private:
  void ExpectSame(const bench::ScreenImage& expected, bool cursor_shown) {
    const bench::ScreenImage& shown = terminal_.image();
    int wrong = 0;
    for (int row = 0; row < bench::kRows && wrong < 3; ++row) {
      for (int column = 0; column < bench::kColumns && wrong < 3; ++column) {
        const bench::Cell& a = shown.at(column, row);
        const bench::Cell& b = expected.at(column, row);
        if (!bench::LooksSame(a, b)) {
          ADD_FAILURE() << name_ << ", update " << updates << ": column " << column + 1 << ", row "
                        << row + 1 << " shows U+" << std::hex << static_cast<int>(a.ch) << " in "
                        << std::dec << a.look.fg << "/" << a.look.bg << "/" << a.look.flags
                        << ", not U+" << std::hex << static_cast<int>(b.ch) << " in " << std::dec
                        << b.look.fg << "/" << b.look.bg << "/" << b.look.flags;
          ++wrong;
        }
      }
    }
    // A terminal that cannot hide its cursor shows it wherever the drawing ended.
    if (!caps_.civis.empty()) {
      EXPECT_EQ(shown.state.cursor_visible, expected.state.cursor_visible)
          << name_ << ", update " << updates;
    }
    if (cursor_shown) {
      EXPECT_EQ(shown.state.column, expected.state.column) << name_ << ", update " << updates;
      EXPECT_EQ(shown.state.row, expected.state.row) << name_ << ", update " << updates;
    }
  }

  TerminalCaps caps_;
  std::string name_;
  EmulatedTerminal terminal_;
  Presenter presenter_;
};

// Lines of every length, blank ones, highlights and words that Find comes back to.
std::string Document() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 120; ++i) {
    std::string line;
    switch (i % 7) {
      case 0:
        break;  // blank
      case 1:
        line = "Line " + std::to_string(i) + " with a printer in it";
        break;
      case 2:
        line = std::string(80, static_cast<char>('a' + i % 26));
        break;
      case 3:
        line = "  indented " + std::to_string(i) + "\x06 highlighted\x05 and plain";
        break;
      case 4:
        line = std::string(79, '-') + "printer";
        break;
      default:
        line = "line " + std::to_string(i);
        break;
    }
    lines.push_back(line);
  }
  return "#Replayed\r" + Lines(lines);
}

TEST(TerminalReplay, EveryUpdateLeavesTheScreenAFreshDrawingShows) {
  struct Case {
    const char* type;  // a terminfo description, or null for the carried convention
  };
  const Case cases[] = {{"xterm-256color"}, {"xterm"}, {"screen"}, {"linux"}, {"vt100"}, {nullptr}};
  for (const Case& c : cases) {
    TerminalCaps caps;
    if (c.type != nullptr) {
      const std::optional<TerminfoEntry> entry = TerminfoEntry::Find(c.type);
      if (!entry) continue;  // not installed here
      caps = TerminalCaps::FromTerminfo(*entry);
    } else {
      caps = TerminalCaps::CommonConvention();
    }
    caps.UseTitleOf(c.type != nullptr ? c.type : "unknown");
    const std::unique_ptr<DocumentBlock> block = MakeBlock(Document());
    ReplayedPc pc(caps, c.type != nullptr ? c.type : "the common convention");
    MemoryPrinter printer;
    pc.SetPrinter(&printer);
    // Line moves, pages, Find and its Repeat (near and far), a Find left with Esc, the ends.
    constexpr uint8_t kDown = 80, kUp = 72, kPgDn = 81, kPgUp = 73, kHome = 71, kEnd = 79;
    for (int i = 0; i < 4; ++i) pc.Press(kDown);
    pc.Press(kUp);
    pc.Press(kPgDn);
    pc.Press(kDown);
    pc.Press(kUp);
    pc.Type("fprinter\r");
    for (int i = 0; i < 4; ++i) pc.Type("r");
    pc.Press(kDown);
    pc.Type("fhigh");
    pc.Type("\x1b");
    pc.Press(kDown);
    pc.Press(kEnd);
    pc.Press(kUp);
    pc.Press(kPgUp);
    pc.Press(kHome);
    pc.Type("fnowhere\r");
    pc.Press(kDown);
    try {
      StartProgram(pc, *block);
    } catch (const ProcessEnded&) {
    } catch (const KeysExhausted&) {
    }
    EXPECT_GT(pc.updates, 25) << (c.type != nullptr ? c.type : "convention");
  }
}

}  // namespace
}  // namespace selfdoc
