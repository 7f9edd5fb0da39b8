/*
 * Runs the reader over thirty lines, steps down once and expects Esc to end it with exit code 0.
 */
#include <gtest/gtest.h>

#include "pc/test/harness.h"

namespace selfdoc {
namespace {

TEST(Smoke, FirstPage) {
  ReaderRun run("#Title\r" + NumberedLines(30));
  run.pc.Press(scan::kDown);
  run.pc.PressChar(27);
  EXPECT_TRUE(run.Run());
  EXPECT_EQ(run.ExitCode(), 0);
}

}  // namespace
}  // namespace selfdoc
