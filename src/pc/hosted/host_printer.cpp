/*
 * A host printer that is not available: opening is refused with access denied, writes report a
 * device fault, closing succeeds.
 */
#include "pc/hosted/host_printer.h"

namespace selfdoc {

HostPrinter::HostPrinter(const char* setting) {
  (void)setting;
}
HostPrinter::~HostPrinter() = default;
bool HostPrinter::Ready() {
  return false;
}
uint16_t HostPrinter::Open() {
  return kErrorAccessDenied;
}
uint16_t HostPrinter::Write(const uint8_t*, size_t) {
  return kErrorDeviceFault;
}
uint16_t HostPrinter::Close() {
  return 0;
}

}  // namespace selfdoc
