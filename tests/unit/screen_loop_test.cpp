// The screen loop that the terminal and the Windows console hosts share, over a device in
// memory: the keys it holds while the surface is too small, and leaving from there.
#include "pc/frontend/screen_loop.h"

#include <gtest/gtest.h>

#include <deque>

#include "pc/test/test_pc.h"
#include "recording_surface.h"

namespace selfdoc {
namespace {

using Input = ScreenLoop::Device::Input;

// A device whose inputs are scripted; once they run out it reads nothing.
class ScriptedDevice : public ScreenLoop::Device {
 public:
  std::deque<Input> inputs;
  int64_t clock_ms = 0;
  RecordingSurface surface{60, 20};

  bool Open(std::string&) override { return true; }
  void Close() override {}
  Surface& Screen() override { return surface; }
  bool HasAlternateScreen() const override { return true; }
  void Bell() override {}
  void Echo(const std::string&) override {}
  Input Read(int) override {
    if (inputs.empty()) return {};
    const Input input = inputs.front();
    inputs.pop_front();
    return input;
  }
  int64_t Milliseconds() override { return clock_ms; }
  void Pause(int ms) override { clock_ms += ms; }
};

Input KeyInput(uint8_t ch) {
  return {Input::Kind::kKey, ch};
}

// The next key word in the keyboard buffer, read through the BIOS.
uint16_t ReadKey(Pc& pc) {
  Registers regs;
  pc.CallInterrupt(kKeyboardInt, regs);
  return regs.AX;
}

struct LoopRun {
  LoopRun() : loop(device, pc) { loop.Start(); }

  // Opens the printer as a print run does.
  void OpenPrintRun() {
    pc.SetPrinter(&printer);
    FileHandle handle = 0;
    ASSERT_EQ(pc.FileCreate("PRN", handle), 0);
    ASSERT_TRUE(pc.AnyFileOpen());
  }

  TestPc pc;
  MemoryPrinter printer;
  ScriptedDevice device;
  RecordingSurface& surface = device.surface;
  ScreenLoop loop;
};

// Keys typed while the surface is too small wait, in order, until it is large enough.
TEST(ScreenLoop, HoldsKeysWhileTheSurfaceIsTooSmall) {
  LoopRun run;
  run.device.inputs = {KeyInput('a'), KeyInput('b')};
  run.loop.PollKeys();
  run.loop.PollKeys();
  EXPECT_FALSE(run.pc.HasKey());
  run.surface.Resize(80, 25);
  run.device.inputs = {{Input::Kind::kRedraw}};
  run.loop.WaitForKey();
  ASSERT_TRUE(run.pc.HasKey());
  EXPECT_EQ(ReadKey(run.pc), 'a');
  EXPECT_EQ(ReadKey(run.pc), 'b');
}

// Esc or Q at the request to enlarge ends the program at once when no run is open, and
// otherwise hands the program an Esc and ends it once the run is over: a run that sends
// is cancelled (its output waited for no more), one that waits for a key is closed.
TEST(ScreenLoop, LeavingFromTheRequestToEnlarge) {
  for (const uint8_t leave : {uint8_t{27}, uint8_t{'q'}, uint8_t{'Q'}}) {
    SCOPED_TRACE(leave);
    {
      LoopRun run;
      run.device.inputs = {KeyInput('a'), KeyInput(leave)};
      try {
        run.loop.WaitForKey();
        ADD_FAILURE() << "the program did not end";
      } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
      }
      run.pc.SetPrinter(nullptr);
    }
    {
      LoopRun run;
      run.OpenPrintRun();
      run.device.inputs = {KeyInput(leave)};
      EXPECT_FALSE(run.loop.AwaitOutput(50, [] { return true; }));
      ASSERT_TRUE(run.pc.HasKey());
      EXPECT_EQ(ReadKey(run.pc), 0x011B);
      EXPECT_FALSE(run.loop.AwaitOutput(50, [] { return true; }));
      EXPECT_EQ(run.printer.closes, 0);
      try {
        run.loop.WaitForKey();
        ADD_FAILURE() << "the program did not end";
      } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.code, 0);
      }
      EXPECT_EQ(run.printer.closes, 1);
      run.pc.SetPrinter(nullptr);
    }
  }
}

}  // namespace
}  // namespace selfdoc
