#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "pc/test/test_pc.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

// Up to the first full screen the reader uses the vector table and the BIOS data area
// (one page) and the screen memory (one more): the rest of the megabyte is never made
// real on the host.
TEST(EmulatedMemory, TheFirstScreenTouchesOnlyThePagesItUses) {
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  for (const Adapter adapter : {Adapter::kVga, Adapter::kMda, Adapter::kCga}) {
    ReaderRun run(NumberedLines(700), adapter);
    EXPECT_FALSE(run.Run());
    ASSERT_EQ(run.Trimmed(2), "Line 1");
    EXPECT_LE(run.pc.ResidentBytes(), 2 * page) << "adapter " << static_cast<int>(adapter);
    EXPECT_GT(run.pc.ResidentBytes(), 0u);
  }
}

// A row or page of cells written at once lands where the words written one by one
// would, also where the run wraps at its segment's end or at the megabyte's.
TEST(EmulatedMemory, RunsOfWordsWrapAsSingleWordsDo) {
  struct Case {
    uint16_t segment, offset, count;
  } cases[] = {{0xB800, 0, 2000}, {0xB800, 0xFFFC, 4}, {0xFFFF, 0x0008, 8}, {0xFFFF, 0xFFFE, 3}};
  const uint8_t chars[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  for (const Case& c : cases) {
    TestPc runs, words;
    runs.FillWords(c.segment, c.offset, 0x1720, c.count);
    runs.WriteCells(c.segment, static_cast<uint16_t>(c.offset + 2), chars,
                    std::min<uint16_t>(c.count, 8), 0x4E);
    for (uint16_t i = 0; i < c.count; ++i) {
      words.WriteWord(c.segment, static_cast<uint16_t>(c.offset + 2 * i), 0x1720);
    }
    for (uint16_t i = 0; i < std::min<uint16_t>(c.count, 8); ++i) {
      words.WriteWord(c.segment, static_cast<uint16_t>(c.offset + 2 + 2 * i),
                      static_cast<uint16_t>(0x4E00 | chars[i]));
    }
    for (uint16_t i = 0; i < c.count + 2; ++i) {
      const uint16_t at = static_cast<uint16_t>(c.offset + 2 * i);
      EXPECT_EQ(runs.ReadWord(c.segment, at), words.ReadWord(c.segment, at))
          << std::hex << c.segment << ":" << c.offset << " word " << std::dec << i;
    }
    // Where a run wraps at the megabyte, its end is at the bottom of memory.
    EXPECT_EQ(runs.ReadWord(0, 0), words.ReadWord(0, 0));
    EXPECT_EQ(runs.ReadWord(0, 8), words.ReadWord(0, 8));
  }
}

}  // namespace
}  // namespace selfdoc
