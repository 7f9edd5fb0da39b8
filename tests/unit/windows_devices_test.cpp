// The DOS device names on Windows, and where the printer setting sends LPT1.
#include <gtest/gtest.h>

#include "pc/windows/dos_devices.h"
#include "pc/windows/printer_target.h"

namespace selfdoc::windows_console {
namespace {

// What counts is the last part of the path, without regard to case, extension, trailing blank or
// trailing colon: "dir\con.txt" is CON. The name must then match whole, so CONFIG.SYS and NULL are
// ordinary names, and a port takes one digit from 1 up, which rules out COM0 and COM10. "C:" has
// nothing after the drive and names no device.
TEST(WindowsDevices, DeviceNamesAreDevicesWhereverTheyStand) {
  const struct {
    const char* name;
    DosDevice device;
  } cases[] = {
      {"CON", DosDevice::kConsole},
      {"con", DosDevice::kConsole},
      {"dir\\con.txt", DosDevice::kConsole},
      {"NUL", DosDevice::kNull},
      {"nul.txt", DosDevice::kNull},
      {"C:\\OUT\\NUL", DosDevice::kNull},
      {"C:NUL", DosDevice::kNull},
      {"NUL ", DosDevice::kNull},
      {"a/b/Nul", DosDevice::kNull},
      {"LPT1", DosDevice::kPrinter},
      {"lpt1:", DosDevice::kPrinter},
      {"PRN", DosDevice::kPrinter},
      {"prn.doc", DosDevice::kPrinter},
      {"LPT2", DosDevice::kPort},
      {"COM1", DosDevice::kPort},
      {"com9.txt", DosDevice::kPort},
      {"AUX", DosDevice::kPort},
      {"COM0", DosDevice::kNone},
      {"COM10", DosDevice::kNone},
      {"LPT", DosDevice::kNone},
      {"CONFIG.SYS", DosDevice::kNone},
      {"console", DosDevice::kNone},
      {"NULL", DosDevice::kNone},
      {"OUTFILE", DosDevice::kNone},
      {"", DosDevice::kNone},
      {"C:", DosDevice::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(DosDeviceOf(c.name), c.device) << c.name;
}

// The aliases resolve to a numbered port, PRN to LPT1 and AUX to COM1; the result is in capitals
// with path, extension and colon gone.
TEST(WindowsDevices, APortIsNamedByItsOwnName) {
  EXPECT_EQ(DevicePortName("PRN"), String("LPT1"));
  EXPECT_EQ(DevicePortName("aux"), String("COM1"));
  EXPECT_EQ(DevicePortName("c:\\x\\com3.txt"), String("COM3"));
  EXPECT_EQ(DevicePortName("lpt2:"), String("LPT2"));
}

TEST(WindowsDevices, ThePrinterSettingNamesADeviceAFileOrACommand) {
  using Kind = PrinterTarget::Kind;
  const struct {
    std::u16string setting;
    PrinterTarget target;
  } cases[] = {
      {u"", {Kind::kDevice, u"\\\\.\\LPT1"}},
      {u"LPT2", {Kind::kDevice, u"\\\\.\\LPT2"}},
      {u"prn", {Kind::kDevice, u"\\\\.\\LPT1"}},
      {u"COM1:", {Kind::kDevice, u"\\\\.\\COM1"}},
      {u"NUL", {Kind::kDevice, u"NUL"}},
      // The console shows the reader's screen: it is no printer.
      {u"CON", {Kind::kNone, u""}},
      {u"|print /d:LPT2", {Kind::kCommand, u"print /d:LPT2"}},
      {u"|", {Kind::kCommand, u""}},
      {u"C:\\out\\print.prn", {Kind::kFile, u"C:\\out\\print.prn"}},
      {u"printout.prn", {Kind::kFile, u"printout.prn"}},
      {u"pdf:C:\\out\\print.pdf", {Kind::kPdfFile, u"C:\\out\\print.pdf"}},
      {u"pdf:", {Kind::kPdfFile, u""}},
      {u"Ausdruck-ä.prn", {Kind::kFile, u"Ausdruck-ä.prn"}},
  };
  for (const auto& c : cases) {
    const PrinterTarget target = PrinterTargetOf(c.setting);
    // The setting is narrowed char by char for the failure message only; the paths are compared as
    // UTF-16.
    EXPECT_EQ(target.kind, c.target.kind) << std::string(c.setting.begin(), c.setting.end());
    EXPECT_TRUE(target.path == c.target.path) << std::string(c.setting.begin(), c.setting.end());
  }
}

}  // namespace
}  // namespace selfdoc::windows_console
