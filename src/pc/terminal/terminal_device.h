// What the terminal PC needs of the user's terminal: the screen loop's device (keys, the
// bell, a clock and a pause), which is its own surface to draw on. The controlling
// terminal is one; a scripted one in memory stands in for it in tests.
#pragma once

#include "pc/frontend/screen_loop.h"
#include "pc/frontend/surface.h"

namespace selfdoc {

class TerminalDevice : public Surface, public ScreenLoop::Device {
 public:
  virtual bool IsOpen() const = 0;
  Surface& Screen() override { return *this; }
};

}  // namespace selfdoc
