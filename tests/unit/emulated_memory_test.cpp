#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace selfdoc
