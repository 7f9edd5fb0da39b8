// LPT1 on the host: a printer device or file path, or a command that receives the output.
#pragma once

#include "pc/emulated/emulated_pc.h"

namespace selfdoc {

class HostPrinter : public PrinterPort {
 public:
  // The value of the printer setting; null means the default printer device.
  explicit HostPrinter(const char* setting);
  ~HostPrinter() override;

  bool Ready() override;
  uint16_t Open() override;
  uint16_t Write(const uint8_t* bytes, size_t count) override;
  uint16_t Close() override;
};

}  // namespace selfdoc
