// The print and export run of the P command.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

void PrintDocument(Viewer& v);
bool PrinterReady(Viewer& v);
void ShowPrintingBanner(Viewer& v);

}  // namespace selfdoc
