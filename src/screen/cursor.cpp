#include "screen/toolkit.h"

namespace selfdoc {

namespace {}  // namespace

void ResetMouse(Toolkit& kit) {
  // The offset word of vector 33h; zero means no driver is installed.
  if (kit.ThePc.ReadWord(0x0000, kMouseInt * 4) == 0) return;
  Registers regs;
  regs.AX = 0;
  kit.ThePc.CallInterrupt(kMouseInt, regs);
}

void StartCursor(Toolkit& kit) {
  kit.NormalCursorStart = kit.VideoSegment == kMonochromeSegment ? 12 : 6;
}

void SetCursorShape(Toolkit& kit, uint8_t start, uint8_t end) {
  Registers regs;
  regs.SetAH(0x01);
  regs.CX = static_cast<uint16_t>(start * 256 + end);
  kit.ThePc.CallInterrupt(kVideoInt, regs);
}

void CursorOn(Toolkit& kit) {
  SetCursorShape(kit, kit.NormalCursorStart, kit.VideoSegment == kMonochromeSegment ? 13 : 7);
}

void CursorOff(Toolkit& kit) {
  SetCursorShape(kit, 14, 0);
}

}  // namespace selfdoc
