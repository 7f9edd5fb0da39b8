// selfdoc-mzexe: turns a program linked with the small-model script into a DOS EXE, and
// fails with both sizes when code or data outgrow their 64 KB segment.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "mz_image.h"

namespace {

// Status 2 stands for wrong arguments or a file that cannot be read, understood or written; status
// 1 is kept for a program that is too big.
int Usage() {
  std::fprintf(stderr, "usage: selfdoc-mzexe ELF EXE --stack BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace selfdoc::dos;
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::printf(
        "usage: selfdoc-mzexe ELF EXE --stack BYTES\n"
        "Writes EXE, a small-model DOS program (code in one segment; data, zeroed data and\n"
        "a stack of BYTES in another) from ELF, linked with the small-model linker script.\n");
    return 0;
  }
  if (argc != 5 || std::string(argv[3]) != "--stack") return Usage();
  const std::string elf_path = argv[1], exe_path = argv[2];
  char* end = nullptr;
  const unsigned long stack = std::strtoul(argv[4], &end, 10);
  // An empty argument needs its own test, since strtoul then leaves end on the terminating zero as
  // it does after a good number. "4k" fails on the k, and "-1" wraps to a huge value that the
  // upper limit refuses.
  if (*argv[4] == '\0' || *end != '\0' || stack == 0 || stack > kSegmentSize) return Usage();

  std::ifstream in(elf_path, std::ios::binary);
  const std::vector<uint8_t> elf((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  // A file that could not be opened has the fail bit without the end-of-file bit.
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "selfdoc-mzexe: cannot read %s\n", elf_path.c_str());
    return 2;
  }
  SmallModelImage image;
  image.stack = static_cast<uint32_t>(stack);
  std::string error;
  if (!ReadElfImage(elf, image, error)) {
    std::fprintf(stderr, "selfdoc-mzexe: %s: %s\n", elf_path.c_str(), error.c_str());
    return 2;
  }
  // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole path is the
  // name.
  const std::string name = exe_path.substr(exe_path.find_last_of('/') + 1);
  // Printed before the check, so that the sizes are seen for a program that does not fit too.
  std::printf("%s\n", DescribeSizes(name, image).c_str());
  if (!FitsSegments(image, error)) {
    std::fprintf(stderr, "selfdoc-mzexe: %s does not fit the small model: %s\n", name.c_str(),
                 error.c_str());
    // An EXE from an earlier run must not be left to pass for the result of this one.
    std::remove(exe_path.c_str());
    return 1;
  }
  const std::vector<uint8_t> exe = MakeExe(image);
  // The EXE is written beside its final place and renamed when complete, so a failed write leaves
  // an existing EXE as it was. The stream is closed before it is tested because the last bytes may
  // fail only then.
  const std::string temporary = exe_path + ".tmp";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(exe.data()), static_cast<std::streamsize>(exe.size()));
  out.close();
  if (!out || std::rename(temporary.c_str(), exe_path.c_str()) != 0) {
    std::fprintf(stderr, "selfdoc-mzexe: cannot write %s\n", exe_path.c_str());
    std::remove(temporary.c_str());
    return 2;
  }
  return 0;
}
