// What the hosted PC needs of the user's terminal: a surface to draw on, keys, the bell,
// a clock and a pause. The controlling terminal is one; a scripted one in memory stands
// in for it in tests.
#pragma once

#include <cstdint>
#include <string>

#include "pc/frontend/key_decoder.h"
#include "pc/frontend/surface.h"

namespace selfdoc {

class TerminalDevice : public Surface {
 public:
  // Takes the terminal over. On failure returns false and tells why.
  virtual bool Open(std::string& error) = 0;
  // Gives the terminal back as it was found. Does nothing when not open.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The terminal shows the program on a screen of its own and the user's screen again
  // at Close.
  virtual bool HasAlternateScreen() const = 0;

  // Input: waits up to timeout_ms (-1: as long as it takes; 0: not at all).
  struct Input {
    enum class Kind { kNone, kKey, kRedraw };  // kRedraw: resized, or continued after a stop
    Kind kind = Kind::kNone;
    PcKey key;
  };
  virtual Input Read(int timeout_ms) = 0;
  virtual void Bell() = 0;
  // Milliseconds on a clock that only goes forward.
  virtual int64_t Milliseconds() = 0;
  // Waits; keys typed meanwhile stay queued, in order, for the next Read.
  virtual void Pause(int ms) = 0;
};

}  // namespace selfdoc
