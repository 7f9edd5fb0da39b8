// Where LPT1 goes on the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

namespace selfdoc {

class PrinterPort {
 public:
  // The target can be written now.
  virtual bool Ready() = 0;
  // Opens the target for one print run; 0 or a DOS error code.
  virtual uint16_t Open() = 0;
  // Writes all bytes; 0 or a DOS error code. Never ends the reader.
  virtual uint16_t Write(const uint8_t* bytes, size_t count) = 0;
  virtual uint16_t Close() = 0;
  // Closes the target of a cancelled run, dropping what it has not delivered yet.
  virtual uint16_t Cancel() { return Close(); }
  // The target shows every page of a run before any is printed.
  virtual bool PreviewsPages() { return false; }

 protected:
  ~PrinterPort() = default;
};

}  // namespace selfdoc
