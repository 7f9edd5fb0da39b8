// What the stub PC adds to the memory functions for code without a C++ runtime.
#include "pc/stub/stub_pc.h"

// A pure virtual function called through a half-built object.
extern "C" void __cxa_pure_virtual() {
  selfdoc::ExitProcess(70);
}
