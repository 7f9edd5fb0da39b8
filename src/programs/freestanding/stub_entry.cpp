// The freestanding check's program: the reader on the stub PC with a tiny document. Its
// link proves that the logic needs no C++ runtime and no C library.
#include "app/run_viewer.h"
#include "document/block_encoding.h"
#include "pc/stub/stub_pc.h"

namespace {

constexpr uint8_t kText[] = "#Stub\rLine 1\rLine 2\r";
constexpr selfdoc::DocumentBlock kStubBlock = selfdoc::MakeDocumentBlock(kText, sizeof(kText) - 1);

}  // namespace

extern "C" [[noreturn]] __attribute__((force_align_arg_pointer)) void _start() {
  static selfdoc::StubPc pc;
  selfdoc::StartProgram(pc, kStubBlock);
}
