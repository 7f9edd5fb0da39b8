#include "printing/print_run.h"

namespace selfdoc {

void PrintDocument(Viewer& v) {
  (void)v;
}

bool PrinterReady(Viewer& v) {
  (void)v;
  return false;
}

void ShowPrintingBanner(Viewer& v) {
  (void)v;
}

}  // namespace selfdoc
