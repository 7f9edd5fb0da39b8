/*
 * Turns a 32-bit ELF program into a DOS EXE with one segment for code and one for data and stack.
 * ReadElfImage checks the ELF bytes and fills a SmallModelImage, which the other functions only
 * read. The caller sets the stack size itself, and must do so before FitsSegments and MakeExe,
 * since both add it to the data. MakeExe checks no sizes, so FitsSegments has to accept the image
 * first.
 */
#include "mz_image.h"

namespace selfdoc::dos {

namespace {

// Must stay a multiple of 16, because the header gives its own size in paragraphs: 32 / 16 = 2.
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kParagraph = 16;
constexpr uint32_t kPage = 512;
constexpr uint32_t kLoadSegment = 1;  // PT_LOAD

// Reads without a bounds check, so callers must first make sure that four bytes are there. The top
// byte is widened to unsigned because shifting a value of 80h or more by 24 would not fit an int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t value) {
  b[at] = static_cast<uint8_t>(value & 0xFF);
  b[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}
// Rounds up: 16 bytes take 1 paragraph, 17 take 2, and 0 take none.
uint32_t Paragraphs(uint32_t bytes) {
  return (bytes + kParagraph - 1) / kParagraph;
}

struct LoadSegment {
  uint32_t offset, address, file_size, memory_size;
};

}  // namespace

bool ReadElfImage(const std::vector<uint8_t>& elf, SmallModelImage& image, std::string& error) {
  // 52 bytes is the size of an ELF32 header, so the header fields read below lie inside the file.
  // Bytes 4 and 5 give the 32-bit class and little-endian order.
  if (elf.size() < 52 || elf[0] != 0x7F || elf[1] != 'E' || elf[2] != 'L' || elf[3] != 'F' ||
      elf[4] != 1 || elf[5] != 1) {
    error = "not a 32-bit little-endian ELF file";
    return false;
  }
  const uint32_t table = Le32(elf, 28);
  const uint16_t entry_size = Le16(elf, 42);
  const uint16_t count = Le16(elf, 44);
  std::vector<LoadSegment> loads;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = table + static_cast<size_t>(i) * entry_size;
    // An entry must hold the 32 bytes of an ELF32 program header; a larger one is accepted and its
    // tail skipped.
    if (entry_size < 32 || at + 32 > elf.size()) {
      error = "the program header table lies outside the file";
      return false;
    }
    if (Le32(elf, at) != kLoadSegment) continue;
    const LoadSegment s{Le32(elf, at + 4), Le32(elf, at + 8), Le32(elf, at + 16),
                        Le32(elf, at + 20)};
    // Added in 64 bits, since in 32 bits an offset of FFFFFFF0h and a size of 20h would wrap to
    // 10h and pass.
    if (s.offset + static_cast<uint64_t>(s.file_size) > elf.size()) {
      error = "a loadable segment lies outside the file";
      return false;
    }
    loads.push_back(s);
  }
  // Code and data each count from 0 in a segment of their own, so addresses cannot tell them
  // apart: the order in the table does.
  if (loads.size() != 2 || loads[0].address != 0 || loads[1].address != 0) {
    error = "expected two loadable segments at address 0 (code, then data)";
    return false;
  }
  const uint32_t entry = Le32(elf, 24);
  image.code.assign(elf.begin() + loads[0].offset,
                    elf.begin() + loads[0].offset + loads[0].file_size);
  image.data.assign(elf.begin() + loads[1].offset,
                    elf.begin() + loads[1].offset + loads[1].file_size);
  image.data_memory = loads[1].memory_size;
  image.entry = static_cast<uint16_t>(entry);
  // Compares the full 32-bit value, not the shortened image.entry: 10010h would shrink to 10h and
  // seem to lie in a small program. Empty code fails for every entry.
  if (entry >= image.code.size()) {
    error = "the entry point lies outside the code";
    return false;
  }
  return true;
}

std::string DescribeSizes(const std::string& name, const SmallModelImage& image) {
  return name + ": code " + std::to_string(image.code.size()) + " bytes, data " +
         std::to_string(image.data_memory) + " bytes (" + std::to_string(image.data.size()) +
         " initialised) + stack " + std::to_string(image.stack) + " bytes; each segment holds " +
         std::to_string(kSegmentSize);
}

bool FitsSegments(const SmallModelImage& image, std::string& error) {
  const uint64_t code = image.code.size();
  // Summed in 64 bits so that a huge size cannot wrap and seem to fit. Exactly 65536 bytes still
  // fit.
  const uint64_t data = static_cast<uint64_t>(image.data_memory) + image.stack;
  // The result is whether this text stays empty, so old text must go first. Each problem is
  // appended, and one call reports them all.
  error.clear();
  if (code > kSegmentSize) {
    error += "the code is " + std::to_string(code) + " bytes, " +
             std::to_string(code - kSegmentSize) + " more than its 64 KB segment holds. ";
  }
  if (data > kSegmentSize) {
    error += "data and stack are " + std::to_string(data) + " bytes, " +
             std::to_string(data - kSegmentSize) + " more than their 64 KB segment holds. ";
  }
  if (image.data_memory < image.data.size()) error += "the data image is larger than its memory. ";
  return error.empty();
}

std::vector<uint8_t> MakeExe(const SmallModelImage& image) {
  const uint32_t code_paragraphs = Paragraphs(static_cast<uint32_t>(image.code.size()));
  const uint32_t data_file = static_cast<uint32_t>(image.data.size());
  const uint32_t file_size = kHeaderSize + code_paragraphs * kParagraph + data_file;
  std::vector<uint8_t> exe(file_size, 0);

  // The stack pointer starts at the top of the data segment's used part; 0 stands for the
  // very top (the first push wraps to FFFEh).
  const uint32_t data_top = ((image.data_memory + 1) & ~1u) + image.stack;
  // The file brings only the initialised data; DOS must add memory for the zeroed data and the
  // stack. With 600 bytes initialised of 1001 and a stack of 1024, the top is 1002 + 1024 = 2026,
  // or 127 paragraphs; 38 are loaded, so 89 are extra.
  const uint32_t needed = Paragraphs(data_top);
  const uint32_t loaded = Paragraphs(data_file);
  const uint32_t extra = needed > loaded ? needed - loaded : 0;

  exe[0] = 'M';
  exe[1] = 'Z';
  // The size is stored as the bytes in the last page and the number of pages, that one included. A
  // file of 1640 bytes gives 104 and 4: three full pages and 104 bytes. A remainder of 0 means
  // that the last page is full.
  Put16(exe, 2, file_size % kPage);
  Put16(exe, 4, (file_size + kPage - 1) / kPage);
  Put16(exe, 6, 0);                         // relocations
  Put16(exe, 8, kHeaderSize / kParagraph);  // header paragraphs
  // Exactly the memory needed, so that a program started from this one finds the rest.
  Put16(exe, 10, extra);
  Put16(exe, 12, extra);
  // The data starts this many paragraphs after the code, so the stack shares its segment. It must
  // agree with where the data is copied below.
  Put16(exe, 14, code_paragraphs);  // SS, relative to the load segment
  Put16(exe, 16, data_top & 0xFFFF);
  Put16(exe, 18, 0);  // checksum, unused
  Put16(exe, 20, image.entry);
  Put16(exe, 22, 0);                // CS
  Put16(exe, 24, kHeaderSize - 4);  // relocation table (empty) inside the header
  Put16(exe, 26, 0);                // overlay number

  std::copy(image.code.begin(), image.code.end(), exe.begin() + kHeaderSize);
  // The code is padded to a full paragraph by the zeros the vector was filled with: 1000 bytes of
  // code take 1008, and the data starts at 32 + 1008 = 1040.
  std::copy(image.data.begin(), image.data.end(),
            exe.begin() + kHeaderSize + code_paragraphs * kParagraph);
  return exe;
}

}  // namespace selfdoc::dos
