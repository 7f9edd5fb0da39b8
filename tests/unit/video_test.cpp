/*
 * Checks how the display code behaves on each simulated adapter, from detection and cursor shapes
 * to blinking and writes into screen memory. ViewerRig sets up the toolkit without running the
 * reader, ReaderRun plays the whole program, and a bare TestPc answers interrupts and port writes
 * directly. Those last tests pin down the simulated hardware that detection and blink switching in
 * the others depend on.
 */
#include <gtest/gtest.h>

#include "programs/test/harness.h"
#include "screen/toolkit.h"

namespace selfdoc {
namespace {

// What one adapter must show: the first fields as detected at set-up, the later ones as seen on
// the PC during and after a run.
struct AdapterCase {
  Adapter adapter;
  uint16_t segment;
  uint8_t snow_check;
  bool ega_or_vga;
  bool blinks_while_reading;  // attribute bit 7 still blinks once the reader has started
  uint8_t cursor_start, cursor_end;
};

const AdapterCase kAdapters[] = {
    {Adapter::kMda, 0xB000, 0, false, true, 12, 13},
    {Adapter::kHercules, 0xB000, 0, false, true, 12, 13},
    {Adapter::kCga, 0xB800, 1, false, false, 6, 7},
    {Adapter::kEga, 0xB800, 0, true, false, 6, 7},
    {Adapter::kVga, 0xB800, 0, true, false, 6, 7},
};

TEST(Adapters, DetectionBlinkAndCursorShapes) {
  for (const auto& c : kAdapters) {
    SCOPED_TRACE(static_cast<int>(c.adapter));
    ViewerRig rig("", c.adapter);
    EXPECT_EQ(rig.kit.VideoSegment, c.segment);
    EXPECT_EQ(rig.kit.SnowCheck, c.snow_check);
    EXPECT_EQ(IsEgaOrVga(rig.kit), c.ega_or_vga);
    CursorOn(rig.kit);
    EXPECT_EQ(rig.pc.CursorStart(), c.cursor_start);
    EXPECT_EQ(rig.pc.CursorEnd(), c.cursor_end);
    EXPECT_TRUE(rig.pc.CursorVisible());
    CursorOff(rig.kit);
    // A start line of 14 with an end line of 0 counts as a hidden cursor on every adapter.
    EXPECT_EQ(rig.pc.CursorStart(), 14);
    EXPECT_EQ(rig.pc.CursorEnd(), 0);
    EXPECT_FALSE(rig.pc.CursorVisible());

    // A whole run: blink switched off for reading where the adapter can, and back on at
    // the exit; the cursor hidden while reading and shown at the top left after it.
    ReaderRun run("Hello\r", c.adapter);
    // The reader does not end on x, so the run stops with the page still shown.
    run.pc.PressChar('x');
    ASSERT_FALSE(run.Run());
    EXPECT_EQ(run.pc.BlinkEnabled(), c.blinks_while_reading);
    EXPECT_FALSE(run.pc.CursorVisible());
    // Without a title flag the text is all body, and the body begins on row 2 even so.
    EXPECT_EQ(run.Trimmed(2), "Hello");

    ReaderRun exit_run("Hello\r", c.adapter);
    exit_run.pc.PressChar(27);
    ASSERT_TRUE(exit_run.Run());
    EXPECT_TRUE(exit_run.pc.BlinkEnabled());
    EXPECT_TRUE(exit_run.pc.CursorVisible());
    EXPECT_EQ(exit_run.pc.CursorStart(), c.cursor_start);
  }
}

TEST(Adapters, TheEgaAnswersOnlyItsInformationQuestion) {
  struct Question {
    uint16_t ax, bx, cx;
  };
  // CX starts as 0xFFFF in the information question: a BIOS that does not know the question leaves
  // it alone, so any other value is an answer.
  const Question state{0x1C00, 0, 0x0007}, addressing{0x1200, 0x0032, 0},
      info{0x1200, 0x0010, 0xFFFF};
  // A new PC for each question keeps one call from affecting the next.
  auto ask = [](Adapter adapter, Question q) {
    TestPc pc(adapter);
    Registers regs;
    regs.AX = q.ax;
    regs.BX = q.bx;
    regs.CX = q.cx;
    pc.CallInterrupt(0x10, regs);
    return regs;
  };
  // A BIOS that supports one of these functions returns the function's number in AL, 0x1C or 0x12
  // here. That is what tells a VGA from an EGA, since both answer the information question.
  EXPECT_EQ(ask(Adapter::kVga, state).AL(), 0x1C);
  EXPECT_EQ(ask(Adapter::kVga, addressing).AL(), 0x12);
  EXPECT_NE(ask(Adapter::kVga, info).CX, 0xFFFF);
  EXPECT_NE(ask(Adapter::kEga, state).AL(), 0x1C);
  EXPECT_NE(ask(Adapter::kEga, addressing).AL(), 0x12);
  EXPECT_NE(ask(Adapter::kEga, info).CX, 0xFFFF);
  for (Adapter a : {Adapter::kCga, Adapter::kMda, Adapter::kHercules}) {
    EXPECT_EQ(ask(a, info).CX, 0xFFFF);
  }
}

TEST(Adapters, AMonochromeCardStaysInMode7) {
  TestPc pc(Adapter::kHercules);
  Registers regs;
  // Function 0 with mode 3, the colour text mode, which a monochrome card must not enter.
  regs.AX = 0x0003;
  pc.CallInterrupt(0x10, regs);
  EXPECT_EQ(pc.VideoMode(), 7);
  TestPc colour(Adapter::kCga);
  colour.CallInterrupt(0x10, regs);
  EXPECT_EQ(colour.VideoMode(), 3);
}

TEST(Adapters, BlinkSwitchesOnPortAndBios) {
  TestPc cga(Adapter::kCga);
  // 0x09 and 0x29 differ only in bit 5 (0x20), the blink bit of the CGA's mode register.
  cga.OutPort(0x3D8, 0x09);
  EXPECT_FALSE(cga.BlinkEnabled());
  cga.OutPort(0x3D8, 0x29);
  EXPECT_TRUE(cga.BlinkEnabled());

  TestPc vga(Adapter::kVga);
  Registers regs;
  // Function 0x1003 with 0 in BL makes attribute bit 7 mean a bright background instead of
  // blinking.
  regs.AX = 0x1003;
  regs.BX = 0;
  vga.CallInterrupt(0x10, regs);
  EXPECT_FALSE(vga.BlinkEnabled());
  vga.OutPort(0x3D8, 0x29);  // not a CGA: the port changes nothing
  EXPECT_FALSE(vga.BlinkEnabled());
}

TEST(FastWrite, WritesCellsWithoutClippingButNeverPastTheScreen) {
  ViewerRig rig("");
  // Only two cells are left on row 1 from column 79, so c runs on to column 1 of row 2.
  FastWrite(rig.kit, 79, 1, 0x4E, "abc");
  EXPECT_EQ(rig.pc.Cell(79, 1), 0x4E00 | 'a');
  EXPECT_EQ(rig.pc.Cell(80, 1), 0x4E00 | 'b');
  EXPECT_EQ(rig.pc.Cell(1, 2), 0x4E00 | 'c');

  // 80 * 25 cells of 2 bytes take 4000 bytes, so offset 4000 is the first word behind the screen.
  // Of wxyz, w and x fit; y and z must be dropped.
  const uint16_t after_screen = rig.pc.ReadWord(0xB800, 4000);
  FastWrite(rig.kit, 79, 25, 0x4E, "wxyz");
  EXPECT_EQ(rig.pc.Cell(80, 25), 0x4E00 | 'x');
  EXPECT_EQ(rig.pc.ReadWord(0xB800, 4000), after_screen);

  const auto before = rig.pc.Cells();
  FastWrite(rig.kit, 5, 5, 0x4E, "");
  EXPECT_EQ(rig.pc.Cells(), before);
}

TEST(FastWrite, OnACgaEveryStoreWaitsForARetraceAndEnablesInterruptsAgain) {
  ViewerRig rig("", Adapter::kCga);
  ASSERT_EQ(rig.kit.SnowCheck, 1);
  // 200 characters fill two rows of 80 and 40 columns more, so the last z lands at column 40 of
  // row 3.
  FastWrite(rig.kit, 1, 1, 0x07, FillString('z', 200));
  EXPECT_EQ(rig.pc.Cell(40, 3), 0x0700 | 'z');
  EXPECT_TRUE(rig.pc.InterruptsEnabled());
}

TEST(Toolkit, AttributesAndFills) {
  // The foreground comes first and the background is multiplied by 16: 1 * 16 + 15 is 0x1F. For a
  // background of 17 the sum 0x111 is cut to one byte, 0x11.
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(0, 15), 0xF0);
  EXPECT_EQ(MakeAttr(0, 7), 0x70);
  EXPECT_EQ(MakeAttr(1, 17), 0x11);  // high background bits are lost
  EXPECT_EQ(MakeAttr(17, 0), 0x11);  // a foreground above 15 spills over
  EXPECT_EQ(FillString('x', 0).Length, 0);
  EXPECT_EQ(FillString('-', 3), String("---"));
  // Only a to z change; the characters just behind z in ASCII stay as they are.
  EXPECT_EQ(UpperString("abz{~"), String("ABZ{~"));
}

TEST(MouseReset, OnlyWhenADriverIsInstalled) {
  ReaderRun without("x\r");
  without.pc.PressChar(27);
  without.Run();
  EXPECT_EQ(without.pc.MouseResets(), 0);

  ReaderRun with("x\r");
  // The driver has to be there before the run starts, as the program looks for it while running.
  with.pc.InstallMouseDriver();
  with.pc.PressChar(27);
  with.Run();
  EXPECT_EQ(with.pc.MouseResets(), 1);
}

}  // namespace
}  // namespace selfdoc
