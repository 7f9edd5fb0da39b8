#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "pc/frontend/key_decoder.h"
#include "pc/terminal/terminal_pc.h"
#include "programs/test/harness.h"
#include "unit/recording_surface.h"

namespace selfdoc {
namespace {

// A terminal in memory with a scripted user: keys come in batches that arrive together,
// the next batch once the program waits for a key; an empty batch is a resize to the next
// of `sizes`. The clock moves only by the program's pauses and by `ms_per_key` for each
// key read. Each update (a flush) is kept as the text of its 25 rows.
class ScriptedTerminal : public TerminalDevice {
 public:
  std::deque<std::vector<PcKey>> batches;
  std::deque<std::pair<int, int>> sizes;
  int ms_per_key = 0;
  std::vector<std::vector<std::string>> updates;
  std::vector<int> pauses;
  RecordingSurface surface{80, 25};

  bool Open(std::string&) override {
    open_ = true;
    return true;
  }
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  bool HasAlternateScreen() const override { return true; }
  Input Read(int timeout_ms) override {
    Input input;
    if (arrived_.empty()) {
      if (timeout_ms == 0) return input;
      if (batches.empty()) throw KeysExhausted();
      if (batches.front().empty()) {
        batches.pop_front();
        surface.Resize(sizes.front().first, sizes.front().second);
        sizes.pop_front();
        input.kind = Input::Kind::kRedraw;
        return input;
      }
      arrived_.assign(batches.front().begin(), batches.front().end());
      batches.pop_front();
    }
    const PcKey key = arrived_.front();
    arrived_.pop_front();
    input.kind = key.kind == PcKey::Kind::kBreak ? Input::Kind::kBreak : Input::Kind::kKey;
    input.key_word = key.word;
    now_ += ms_per_key;
    return input;
  }
  void Bell() override {}
  void Echo(const std::string&) override {}
  int64_t Milliseconds() override { return now_; }
  void Pause(int ms) override {
    pauses.push_back(ms);
    now_ += ms;
  }

  int Columns() const override { return surface.Columns(); }
  int Rows() const override { return surface.Rows(); }
  void Clear() override { surface.Clear(); }
  bool ClearTo(const CellStyle& style) override { return surface.ClearTo(style); }
  void DrawRow(int row, const TerminalCell* cells, const bool* changed, int count) override {
    surface.DrawRow(row, cells, changed, count);
  }
  void PutText(int column, int row, const std::string& text) override {
    surface.PutText(column, row, text);
  }
  bool CanScroll() const override { return surface.CanScroll(); }
  ScrollResult Scroll(int top, int bottom, int lines, bool up, const CellStyle* fill) override {
    return surface.Scroll(top, bottom, lines, up, fill);
  }
  void SetCursor(bool visible, int column, int row) override {
    surface.SetCursor(visible, column, row);
  }
  void Flush() override {
    std::vector<std::string> rows;
    for (int row = 0; row < kScreenRows; ++row) {
      std::string text;
      for (int column = 0; column < kScreenColumns; ++column) {
        text += static_cast<char>(surface.At(column, row).Code);
      }
      rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    updates.push_back(rows);
  }

 private:
  bool open_ = false;
  std::deque<PcKey> arrived_;
  int64_t now_ = 1000;
};

const PcKey kDown = PcKey::Extended(scan::kDown);

// The terminal PC whose end the test sees instead of ending with it.
class SeenEndTerminalPc : public TerminalPc {
 public:
  using TerminalPc::TerminalPc;

 protected:
  [[noreturn]] void EndProgram(uint8_t code) override { throw ProcessEnded{code}; }
};

struct TerminalRun {
  explicit TerminalRun(const std::string& text)
      : block(MakeBlock(text)), pc(Adapter::kVga, terminal) {}
  void Go() {
    try {
      StartProgram(pc, *block);
    } catch (const KeysExhausted&) {
    }
  }
  // The reader's exit code; -1 when it waits for keys after the script.
  int ExitCode() {
    try {
      Go();
    } catch (const ProcessEnded& ended) {
      return ended.code;
    }
    return -1;
  }
  ScriptedTerminal terminal;
  std::unique_ptr<DocumentBlock> block;
  SeenEndTerminalPc pc;
};

const std::string kDocument = "#A title\r" + NumberedLines(200);

TEST(TerminalPc, KeysThatArriveTogetherMakeOneUpdateWithTheFinalScreen) {
  TerminalRun run(kDocument);
  run.terminal.batches = {std::vector<PcKey>(30, kDown), {kDown}};
  run.Go();
  // The first screen, the screen after the thirty keys, the one after the last key.
  ASSERT_EQ(run.terminal.updates.size(), 3u);
  EXPECT_EQ(run.terminal.updates[0][1], "Line 1");
  EXPECT_EQ(run.terminal.updates[1][1], "Line 31");
  EXPECT_EQ(run.terminal.updates[2][1], "Line 32");
  EXPECT_TRUE(ShowsScreen(run.terminal.surface, run.pc));
}

TEST(TerminalPc, KeysThatKeepComingStillShowProgressNowAndThen) {
  TerminalRun run(kDocument);
  run.terminal.ms_per_key = 10;
  run.terminal.batches = {std::vector<PcKey>(100, kDown)};
  run.Go();
  // One update each time the busy bound has passed, and one at the end.
  const size_t updates = run.terminal.updates.size();
  const size_t bound = 1 + 100 * 10 / TerminalPc::kBusyUpdateMs;
  EXPECT_GE(updates, bound - 2);
  EXPECT_LE(updates, bound + 2);
  EXPECT_EQ(run.terminal.updates.back()[1], "Line 101");
  EXPECT_TRUE(ShowsScreen(run.terminal.surface, run.pc));
}

TEST(TerminalPc, AMessageShownWhileKeysWaitReachesTheTerminal) {
  TerminalRun run(kDocument);
  std::vector<PcKey> keys = {PcKey::Char('f')};
  for (char c : std::string("nowhere")) keys.push_back(PcKey::Char(static_cast<uint8_t>(c)));
  keys.push_back(PcKey::Char(13));
  keys.push_back(kDown);
  keys.push_back(kDown);
  run.terminal.batches = {keys};
  run.Go();
  ASSERT_EQ(run.terminal.pauses.size(), 1u);
  bool shown = false;
  for (const auto& update : run.terminal.updates) {
    if (update[24].find("NOT FOUND") != std::string::npos) shown = true;
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(run.terminal.updates.back()[1], "Line 3");
  EXPECT_TRUE(ShowsScreen(run.terminal.surface, run.pc));
}

TEST(TerminalPc, KeysTypedWhileOutputWaitsOutnumberingTheKeyboardBufferAreAllKept) {
  TerminalRun run(kDocument);
  // A pipe that nobody reads, full: the output waits, and the keys come meanwhile.
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
  const std::string chunk(4096, 'x');
  while (::write(fds[1], chunk.data(), chunk.size()) > 0) {
  }
  const int typed = KeyboardBuffer::kCapacity + 36;
  run.terminal.batches = {std::vector<PcKey>(typed, kDown)};
  try {
    run.pc.AwaitOutput(fds[1]);
  } catch (const KeysExhausted&) {
  }
  ::close(fds[0]);
  ::close(fds[1]);
  run.Go();
  EXPECT_EQ(run.terminal.updates.back()[1], "Line " + std::to_string(typed + 1));
}

// A printer that keeps the reader waiting a moment at each write, as a slow printer
// command does, and fails the write when the user cancels meanwhile.
class SlowPrinter : public MemoryPrinter {
 public:
  explicit SlowPrinter(TerminalPc& pc) : pc_(pc) {}
  uint16_t Write(const uint8_t* data, size_t count) override {
    if (!pc_.AwaitOutput(-1)) return kErrorDeviceFault;
    return MemoryPrinter::Write(data, count);
  }

 private:
  TerminalPc& pc_;
};

// Esc or Q at the request to enlarge the terminal ends the reader, but first ends the
// print run as Esc would: cancelled while it sends, closed (what was sent is the
// printer's) while it asks whether to go on after a page.
TEST(TerminalPc, LeavingFromTheRequestToEnlargeEndsAnOpenPrintRunFirst) {
  const PcKey kEnter = PcKey::Char(13);
  const std::string document = "pManual\r" + NumberedLines(30);
  for (const PcKey leave : {PcKey::Char(27), PcKey::Char('q')}) {
    SCOPED_TRACE(leave.word);
    {  // at the pause after the first page (page length 13: one line of text)
      TerminalRun run(document);
      MemoryPrinter printer;
      run.pc.SetPrinter(&printer);
      run.terminal.batches = {
          {PcKey::Char('p'), PcKey::Char('1'), PcKey::Char('3'), kEnter, PcKey::Char('y')},
          {},
          {leave}};
      run.terminal.sizes = {{60, 20}};
      EXPECT_EQ(run.ExitCode(), 0);
      EXPECT_EQ(printer.closes, 1);
      EXPECT_EQ(printer.cancels, 0);
      EXPECT_NE(printer.bytes.find("Line 1\r\n"), std::string::npos);
      EXPECT_EQ(printer.bytes.find("Line 2\r\n"), std::string::npos);
      run.pc.SetPrinter(nullptr);
    }
    {  // while it sends
      TerminalRun run(document);
      SlowPrinter printer(run.pc);
      run.pc.SetPrinter(&printer);
      run.terminal.batches = {{PcKey::Char('p'), kEnter, PcKey::Char('n')}, {}, {leave}};
      run.terminal.sizes = {{60, 20}};
      EXPECT_EQ(run.ExitCode(), 0);
      EXPECT_EQ(printer.cancels, 1);
      EXPECT_EQ(printer.closes, 1);
      run.pc.SetPrinter(nullptr);
    }
  }
}

}  // namespace
}  // namespace selfdoc
