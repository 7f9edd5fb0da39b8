#include "pc/windows/dos_devices.h"

namespace selfdoc::windows_console {

namespace {

uint8_t Upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

// The device part of a name: after the last folder or drive, before any extension or
// colon, without trailing blanks, in capitals.
String DevicePart(const String& name) {
  uint8_t start = 0;
  for (uint8_t i = 0; i < name.Length; ++i) {
    const uint8_t ch = name.Chars[i];
    // A colon after the drive letter only: "LPT1:" keeps its name.
    if (ch == '\\' || ch == '/' || (ch == ':' && i == 1)) start = static_cast<uint8_t>(i + 1);
  }
  String part;
  for (uint8_t i = start; i < name.Length; ++i) {
    const uint8_t ch = name.Chars[i];
    if (ch == '.' || ch == ':') break;
    part.Append(Upper(ch));
  }
  while (part.Length > 0 && part.Chars[part.Length - 1] == ' ') --part.Length;
  return part;
}

bool Is(const String& part, const char* device) {
  return part == String(device);
}

// COM1..COM9 or LPT1..LPT9 by their three letters.
bool IsNumberedPort(const String& part, const char* letters) {
  return part.Length == 4 && part.Chars[0] == letters[0] && part.Chars[1] == letters[1] &&
         part.Chars[2] == letters[2] && part.Chars[3] >= '1' && part.Chars[3] <= '9';
}

}  // namespace

DosDevice DosDeviceOf(const String& name) {
  const String part = DevicePart(name);
  if (Is(part, "CON")) return DosDevice::kConsole;
  if (Is(part, "NUL")) return DosDevice::kNull;
  if (Is(part, "PRN") || Is(part, "LPT1")) return DosDevice::kPrinter;
  if (Is(part, "AUX") || IsNumberedPort(part, "COM") || IsNumberedPort(part, "LPT")) {
    return DosDevice::kPort;
  }
  return DosDevice::kNone;
}

String DevicePortName(const String& name) {
  const String part = DevicePart(name);
  if (Is(part, "PRN")) return "LPT1";
  if (Is(part, "AUX")) return "COM1";
  return part;
}

}  // namespace selfdoc::windows_console
