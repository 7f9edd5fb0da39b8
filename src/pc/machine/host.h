// What the machine asks of the platform beneath it: everything that differs between a
// terminal, a test and a web page. The machine itself never touches an operating system;
// a platform is one small class of these services.
#pragma once

#include <cstdint>

#include "common/string.h"
#include "pc/machine/video_adapter.h"

namespace selfdoc {

// A file as the host knows it (a descriptor, a download's number); the machine keeps it
// behind a DOS handle.
using HostFile = int32_t;

class Host {
 public:
  // ---- Keyboard and clock
  // Returns once the machine's keyboard buffer holds a key.
  virtual void WaitForKey() = 0;
  // Puts into the keyboard buffer what has arrived, without waiting.
  virtual void PollKeys() = 0;
  // The program asks for a key (int 16h function 0 or 10h), before it gets one.
  virtual void KeyRequested() {}
  // Lets `ms` milliseconds pass.
  virtual void Sleep(uint16_t ms) = 0;

  // ---- Screen
  virtual void Bell() = 0;
  // The BIOS moved the lines of a window, for a presenter that sends scrolls.
  virtual void ScreenScrolled(const ScrollEvent& event) { (void)event; }

  // ---- Files (never the printer's names, never the empty name: the machine answers
  // those). Each returns 0 or a DOS error code.
  virtual uint16_t Open(const String& name, HostFile& file) = 0;
  virtual uint16_t Create(const String& name, HostFile& file) = 0;
  virtual bool Exists(const String& name) = 0;
  // Writes `count` bytes; `written` tells how many went out.
  virtual uint16_t Write(HostFile file, const uint8_t* bytes, uint16_t count,
                         uint16_t& written) = 0;
  // Writes of `count` bytes what goes out without waiting, for output that was cancelled.
  virtual uint16_t WriteAtOnce(HostFile file, const uint8_t* bytes, uint16_t count,
                               uint16_t& written) {
    return Write(file, bytes, count, written);
  }
  virtual uint16_t Close(HostFile file) = 0;
  // Closes a file whose output was cancelled.
  virtual uint16_t Cancel(HostFile file) { return Close(file); }
  // A character device, whose writes go out at once.
  virtual bool IsDevice(HostFile file) {
    (void)file;
    return false;
  }
  // Standard output of the program (handle 1). A host whose standard output is the
  // screen gives the bytes to the machine's console device.
  virtual uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) = 0;

  // Ends the program with `code`.
  [[noreturn]] virtual void EndProgram(uint8_t code) = 0;

 protected:
  ~Host() = default;
};

}  // namespace selfdoc
