// SELFDOC.EXE: the reader as a real-mode DOS program, carrying its built-in document.
#include "app/run_viewer.h"
#include "pc/dos/dos_pc.h"
#include "pc/dos/startup.h"
#include "programs/builtin_document.h"

extern "C" void DosMain(uint16_t psp_segment) {
  selfdoc::DosPc pc(psp_segment);
  selfdoc::StartProgram(pc, selfdoc::kBuiltInDocument);
}
