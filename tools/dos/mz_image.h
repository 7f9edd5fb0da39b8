// Lays out a small-model DOS EXE: a 32-byte MZ header, the code image, and the data image
// starting at the next paragraph; the stack lies in the data segment above the zeroed
// data. No relocations: the code and data segments are found from where DOS loads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace selfdoc::dos {

inline constexpr uint32_t kSegmentSize = 65536;

struct SmallModelImage {
  std::vector<uint8_t> code;  // loaded at CS:0
  std::vector<uint8_t> data;  // loaded at DS:0 (initialised data)
  uint32_t data_memory = 0;   // initialised and zeroed data, in bytes
  uint16_t entry = 0;         // IP of the entry in the code segment
  uint32_t stack = 0;         // bytes of stack above the data
};

// Reads the two loadable segments of an ELF32 file linked with the small-model script:
// the first is the code, the second the data. Empty result and `error` set on failure.
bool ReadElfImage(const std::vector<uint8_t>& elf, SmallModelImage& image, std::string& error);

// A report of both sizes, and an error when either segment outgrows 64 KB.
std::string DescribeSizes(const std::string& name, const SmallModelImage& image);
bool FitsSegments(const SmallModelImage& image, std::string& error);

// The EXE file. Call only for an image that fits.
std::vector<uint8_t> MakeExe(const SmallModelImage& image);

}  // namespace selfdoc::dos
