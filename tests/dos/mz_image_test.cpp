// The small-model EXE layout: the MZ header that DOS loads it by, and the size check.
#include "mz_image.h"

#include <gtest/gtest.h>

#include <string>

namespace selfdoc::dos {
namespace {

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

SmallModelImage Image(size_t code, size_t data, uint32_t data_memory, uint32_t stack) {
  SmallModelImage image;
  image.code.assign(code, 0x90);
  image.data.assign(data, 0xAB);
  image.data_memory = data_memory;
  image.stack = stack;
  image.entry = 0;
  return image;
}

TEST(MzImage, HeaderPlacesCodeDataAndStack) {
  // 1000 bytes of code (63 paragraphs, padded), 100 of data, 50 more zeroed, 4 KB stack.
  const SmallModelImage image = Image(1000, 100, 150, 4096);
  const std::vector<uint8_t> exe = MakeExe(image);
  const size_t file_size = 32 + 63 * 16 + 100;
  ASSERT_EQ(exe.size(), file_size);
  EXPECT_EQ(exe[0], 'M');
  EXPECT_EQ(exe[1], 'Z');
  EXPECT_EQ(Word(exe, 2), file_size % 512);
  EXPECT_EQ(Word(exe, 4), (file_size + 511) / 512);
  EXPECT_EQ(Word(exe, 6), 0);    // no relocations
  EXPECT_EQ(Word(exe, 8), 2);    // header paragraphs
  EXPECT_EQ(Word(exe, 14), 63);  // SS: the data's paragraph
  EXPECT_EQ(Word(exe, 16), 150 + 4096);
  // Data and stack need 266 paragraphs from SS; the file brings 7 of them.
  EXPECT_EQ(Word(exe, 10), 266 - 7);
  EXPECT_EQ(Word(exe, 12), Word(exe, 10));  // no more than needed
  EXPECT_EQ(Word(exe, 20), 0);              // IP
  EXPECT_EQ(Word(exe, 22), 0);              // CS
  EXPECT_EQ(exe[32], 0x90);
  EXPECT_EQ(exe[32 + 999], 0x90);
  EXPECT_EQ(exe[32 + 1000], 0);  // padding up to the paragraph
  EXPECT_EQ(exe[32 + 63 * 16], 0xAB);
}

TEST(MzImage, StackReachingTheSegmentTopStartsAtZero) {
  const std::vector<uint8_t> exe = MakeExe(Image(16, 16, 32768, 32768));
  EXPECT_EQ(Word(exe, 16), 0);  // the first push lands at FFFEh
}

TEST(MzImage, SizeCheckNamesWhatOutgrowsItsSegment) {
  struct Case {
    size_t code;
    uint32_t data_memory, stack;
    const char* message;  // "" when it fits
  };
  const Case cases[] = {
      {65536, 1000, 1000, ""},
      {65537, 1000, 1000, "the code is 65537 bytes, 1 more than its 64 KB segment holds"},
      {1000, 40000, 25537, "data and stack are 65537 bytes, 1 more than their 64 KB segment"},
      {1000, 30000, 35536, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool fits = FitsSegments(Image(c.code, 10, c.data_memory, c.stack), error);
    EXPECT_EQ(fits, std::string(c.message).empty()) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  const std::string sizes = DescribeSizes("X.EXE", Image(22000, 100, 31000, 24576));
  EXPECT_EQ(sizes,
            "X.EXE: code 22000 bytes, data 31000 bytes (100 initialised) + stack 24576 bytes; "
            "each segment holds 65536");
}

TEST(MzImage, ReadsOnlyTwoLoadSegmentsAtAddressZero) {
  std::string error;
  SmallModelImage image;
  EXPECT_FALSE(ReadElfImage(std::vector<uint8_t>(10, 0), image, error));
  EXPECT_EQ(error, "not a 32-bit little-endian ELF file");
  // An ELF header whose program header table lies past the end of the file.
  std::vector<uint8_t> elf(52, 0);
  elf[0] = 0x7F, elf[1] = 'E', elf[2] = 'L', elf[3] = 'F', elf[4] = 1, elf[5] = 1;
  elf[28] = 200;  // table offset
  elf[42] = 32;   // entry size
  elf[44] = 2;    // two entries
  EXPECT_FALSE(ReadElfImage(elf, image, error));
  EXPECT_EQ(error, "the program header table lies outside the file");
}

}  // namespace
}  // namespace selfdoc::dos
