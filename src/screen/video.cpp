/*
 * Writes characters and attributes straight into screen memory, bypassing the console's cursor and
 * window. DetectVideo has to run first: it sets the segment and the snow flag in the Toolkit that
 * the other calls go by. Each position becomes a byte offset through CellOffset, and offsets past
 * the screen are dropped. With the snow flag clear, whole runs go to the PC at once; with it set,
 * StoreCell times every cell to a retrace.
 */
#include "screen/toolkit.h"

namespace selfdoc {

namespace {

constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint16_t kModeControlPort = 0x3D8;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint8_t kDisplayInactive = 0x01;
// 80 x 25 cells of two bytes make 4000.
constexpr uint16_t kScreenBytes = kScreenColumns * kScreenRows * 2;

// One cell, stored as a single 16-bit word; on a CGA only during a retrace, so that the
// store does not snow.
void StoreCell(Toolkit& kit, uint16_t offset, uint16_t cell) {
  if (offset >= kScreenBytes) return;
  Pc& pc = kit.ThePc;
  if (kit.SnowCheck == 0) {
    pc.WriteWord(kit.VideoSegment, offset, cell);
    return;
  }
  // With interrupts off, no handler can run between seeing the retrace and the store, which would
  // let the short gap pass.
  pc.DisableInterrupts();
  uint8_t status = pc.InPort(kStatusPort);
  bool in_retrace = (status & kVerticalRetrace) != 0;
  // A horizontal retrace already under way may be nearly over, so it is waited out and the next
  // one is caught from its start. A vertical retrace is long enough to store in at once.
  while (!in_retrace && (status & kDisplayInactive) != 0) {
    status = pc.InPort(kStatusPort);
    in_retrace = (status & kVerticalRetrace) != 0;
  }
  if (!in_retrace) {
    while ((pc.InPort(kStatusPort) & kDisplayInactive) == 0) {
    }
  }
  pc.WriteWord(kit.VideoSegment, offset, cell);
  pc.EnableInterrupts();
}

// Column 1 of row 1 gives 0, column 80 of row 25 gives 3998. Column 0 of row 1 wraps to 65534,
// which the callers' range checks reject.
uint16_t CellOffset(uint8_t column, uint8_t row) {
  return static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
}

// How many of `count` cells from `offset` on lie within the screen.
uint16_t CellsOnScreen(uint16_t offset, uint16_t count) {
  // Past the end the subtraction below would go negative and turn into a huge room.
  if (offset >= kScreenBytes) return 0;
  // From offset 3990 there is room for (4000 - 3990) / 2 = 5 cells, so a count of 10 becomes 5.
  const uint16_t room = static_cast<uint16_t>((kScreenBytes - offset) / 2);
  return count < room ? count : room;
}

}  // namespace

void DetectVideo(Toolkit& kit) {
  Registers regs;
  regs.SetAH(0x0F);
  kit.ThePc.CallInterrupt(kVideoInt, regs);
  if (regs.AL() == 7) {
    kit.VideoSegment = kMonochromeSegment;
    kit.SnowCheck = 0;
    return;
  }
  kit.VideoSegment = kColourSegment;
  // Only a colour card that is neither EGA nor VGA needs its stores timed to the retrace.
  kit.SnowCheck = IsEgaOrVga(kit) ? 0 : 1;
}

bool IsColourAdapter(const Toolkit& kit) {
  return kit.VideoSegment == kColourSegment;
}

// Probes for BIOS functions that older cards lack. A BIOS that knows function 1Ch or 12h with BL =
// 32h echoes the function number in AL, which goes in as 0.
bool IsEgaOrVga(Toolkit& kit) {
  Registers state;
  state.AX = 0x1C00;
  state.CX = 0x0007;
  kit.ThePc.CallInterrupt(kVideoInt, state);
  if (state.AL() == 0x1C) return true;

  Registers addressing;
  addressing.AX = 0x1200;
  addressing.SetBL(0x32);
  kit.ThePc.CallInterrupt(kVideoInt, addressing);
  if (addressing.AL() == 0x12) return true;

  Registers info;
  info.SetAH(0x12);
  info.SetBL(0x10);
  // The last probe asks for EGA information, which changes CX; a BIOS without the function leaves
  // FFFFh standing.
  info.CX = 0xFFFF;
  kit.ThePc.CallInterrupt(kVideoInt, info);
  return info.CX != 0xFFFF;
}

void FastWrite(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute, const String& text) {
  FastWriteBytes(kit, column, row, attribute, text.Chars, text.Length);
}

// Without retrace waits, a run goes to the PC in one piece.
void FastWriteBytes(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute,
                    const uint8_t* chars, uint16_t count) {
  uint16_t offset = CellOffset(column, row);
  // Clipped before either path, so the block write below cannot run past screen memory.
  count = CellsOnScreen(offset, count);
  if (kit.SnowCheck == 0) {
    kit.ThePc.WriteCells(kit.VideoSegment, offset, chars, count, attribute);
    return;
  }
  for (uint16_t i = 0; i < count; ++i, offset = static_cast<uint16_t>(offset + 2)) {
    StoreCell(kit, offset, static_cast<uint16_t>((attribute << 8) | chars[i]));
  }
}

void FastWriteRun(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute, uint8_t ch,
                  uint16_t count) {
  uint16_t offset = CellOffset(column, row);
  count = CellsOnScreen(offset, count);
  const uint16_t cell = static_cast<uint16_t>((attribute << 8) | ch);
  if (kit.SnowCheck == 0) {
    kit.ThePc.FillWords(kit.VideoSegment, offset, cell, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i, offset = static_cast<uint16_t>(offset + 2)) {
    StoreCell(kit, offset, cell);
  }
}

// Replaces the characters and keeps each cell's attribute, which is why every cell is read first.
void FastWriteChars(Toolkit& kit, uint8_t column, uint8_t row, const String& text) {
  uint16_t offset = CellOffset(column, row);
  for (uint8_t i = 0; i < text.Length; ++i, offset = static_cast<uint16_t>(offset + 2)) {
    if (offset >= kScreenBytes) return;
    const uint16_t old = kit.ThePc.ReadWord(kit.VideoSegment, offset);
    StoreCell(kit, offset, static_cast<uint16_t>((old & 0xFF00) | text.Chars[i]));
  }
}

// The counterpart of FastWriteChars: new attributes, with the characters in the low bytes kept.
void FastWriteAttrs(Toolkit& kit, uint8_t column, uint8_t row, uint8_t attribute, uint16_t count) {
  uint16_t offset = CellOffset(column, row);
  for (uint16_t i = 0; i < count; ++i, offset = static_cast<uint16_t>(offset + 2)) {
    if (offset >= kScreenBytes) return;
    const uint16_t old = kit.ThePc.ReadWord(kit.VideoSegment, offset);
    StoreCell(kit, offset, static_cast<uint16_t>((attribute << 8) | (old & 0x00FF)));
  }
}

// A position off the screen reads as 0, and WriteCell drops a store there.
uint16_t ReadCell(Toolkit& kit, uint8_t column, uint8_t row) {
  const uint16_t offset = CellOffset(column, row);
  return offset < kScreenBytes ? kit.ThePc.ReadWord(kit.VideoSegment, offset) : 0;
}

void WriteCell(Toolkit& kit, uint8_t column, uint8_t row, uint16_t cell) {
  StoreCell(kit, CellOffset(column, row), cell);
}

String FillString(uint8_t ch, uint8_t count) {
  String text;
  for (uint8_t i = 0; i < count; ++i) text.Append(ch);
  return text;
}

String UpperString(const String& text) {
  String upper = text;
  for (uint8_t i = 0; i < upper.Length; ++i) upper.Chars[i] = Console::UpperChar(upper.Chars[i]);
  return upper;
}

// Without blinking, attribute bit 7 selects a bright background. The CGA takes this from bit 5 of
// its mode control port, the only bit in which 09h and 29h differ; EGA and VGA take it through a
// BIOS call. For the monochrome class nothing is done.
void BlinkOff(Toolkit& kit, uint8_t video_class) {
  if (video_class == kCgaClass) {
    kit.ThePc.OutPort(kModeControlPort, 0x09);
  } else if (video_class == kEgaVgaClass) {
    Registers regs;
    regs.AX = 0x1003;
    regs.SetBL(0);
    kit.ThePc.CallInterrupt(kVideoInt, regs);
  }
}

void BlinkOn(Toolkit& kit, uint8_t video_class) {
  if (video_class == kCgaClass) {
    kit.ThePc.OutPort(kModeControlPort, 0x29);
  } else if (video_class == kEgaVgaClass) {
    Registers regs;
    regs.AX = 0x1003;
    regs.SetBL(1);
    kit.ThePc.CallInterrupt(kVideoInt, regs);
  }
}

}  // namespace selfdoc
