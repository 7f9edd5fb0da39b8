// Where the reader's printer port LPT1 goes on Windows, as the SELFDOC_PRINTER setting
// says: unset or empty, the port LPT1; a DOS device name (LPT2, COM1, NUL, ...), that
// device; "|" and a command line, a command that reads each print run on its standard
// input; "pdf:" and a path, a PDF file that each print run makes anew; anything else, a
// file that each print run appends to.
#pragma once

#include <string>

namespace selfdoc::windows_console {

struct PrinterTarget {
  enum class Kind {
    kNone,     // no printer: never ready (CON: the screen is the reader's)
    kDevice,   // opened, never created
    kFile,     // created when missing, appended to
    kCommand,  // run through the command interpreter
    kPdfFile,  // the PDF printer's pages, written whole
  };
  Kind kind = Kind::kNone;
  std::u16string path;  // the device's or file's path, or the command line

  friend bool operator==(const PrinterTarget&, const PrinterTarget&) = default;
};

PrinterTarget PrinterTargetOf(const std::u16string& setting);

}  // namespace selfdoc::windows_console
