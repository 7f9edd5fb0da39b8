// The names DOS keeps for its character devices, which are devices wherever they appear:
// with any extension ("NUL.TXT"), a colon ("LPT1:"), or a folder in front ("C:\OUT\NUL").
// A device is never a file of that name: exports to NUL vanish, to CON they show on the
// screen, and to PRN or LPT1 they go to the printer.
#pragma once

#include <cstdint>

#include "common/string.h"

namespace selfdoc::windows_console {

enum class DosDevice {
  kNone,     // a file
  kConsole,  // CON
  kNull,     // NUL
  kPrinter,  // PRN, LPT1: the reader's printer
  kPort,     // AUX, COM1..COM9, LPT2..LPT9: the port of that name
};

DosDevice DosDeviceOf(const String& name);

// The port's own name for a kPort or kPrinter device ("COM1", "LPT2"; AUX is COM1 and PRN
// is LPT1), as the system's device namespace knows it.
String DevicePortName(const String& name);

}  // namespace selfdoc::windows_console
