/*
 * Sorts the printer setting into a kind of target and the path or command line that goes with it.
 * The two prefixed forms are recognised first; the rest goes through the DOS device test, and a
 * setting that names no device is taken unchanged as a file path.
 */
#include "pc/windows/printer_target.h"

#include "pc/windows/dos_devices.h"

namespace selfdoc::windows_console {

namespace {

// The setting as a DOS name, for the device test: only ASCII can name a device.
String AsDosName(const std::u16string& text) {
  // Anything beyond ASCII becomes '?', which no device name contains, so it cannot match by
  // accident. A setting too long for a String gives an empty name, which is no device, and so ends
  // as a file.
  String name;
  for (const char16_t ch : text) name.Append(ch < 0x80 ? static_cast<uint8_t>(ch) : '?');
  return text.size() > String::kMaxLength ? String() : name;
}

std::u16string Widened(const String& name) {
  std::u16string text;
  for (uint8_t i = 0; i < name.Length; ++i) text += static_cast<char16_t>(name.Chars[i]);
  return text;
}

}  // namespace

PrinterTarget PrinterTargetOf(const std::u16string& setting) {
  if (setting.empty()) return {PrinterTarget::Kind::kDevice, u"\\\\.\\LPT1"};
  if (setting[0] == u'|') return {PrinterTarget::Kind::kCommand, setting.substr(1)};
  // Tested before the device names, so "pdf:C:\OUT\NUL" stays a PDF path although its last part is
  // NUL.
  if (setting.rfind(u"pdf:", 0) == 0) return {PrinterTarget::Kind::kPdfFile, setting.substr(4)};
  const String name = AsDosName(setting);
  switch (DosDeviceOf(name)) {
    case DosDevice::kNone:
      return {PrinterTarget::Kind::kFile, setting};
    case DosDevice::kConsole:
      return {};
    case DosDevice::kNull:
      return {PrinterTarget::Kind::kDevice, u"NUL"};
    case DosDevice::kPrinter:
    case DosDevice::kPort:
      return {PrinterTarget::Kind::kDevice, u"\\\\.\\" + Widened(DevicePortName(name))};
  }
  return {};
}

}  // namespace selfdoc::windows_console
