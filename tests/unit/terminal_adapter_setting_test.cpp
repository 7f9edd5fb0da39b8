/*
 * Checks how the value of SELFDOC_ADAPTER is turned into an adapter, and the warning given when it
 * names none.
 */
#include <gtest/gtest.h>

#include <string>

#include "programs/reader_texts.h"

namespace selfdoc {
namespace {

struct SettingCase {
  const char* value;
  Adapter adapter;
  bool warned;
};

TEST(AdapterSetting, NamesInAnyCaseAndAWarningForOthers) {
  // The whole value has to match, so a trailing blank or a shortened name falls back to VGA with a
  // warning. An unset or empty value gives VGA silently.
  const SettingCase cases[] = {
      {nullptr, Adapter::kVga, false},
      {"", Adapter::kVga, false},
      {"mda", Adapter::kMda, false},
      {"MDA", Adapter::kMda, false},
      {"Hercules", Adapter::kHercules, false},
      {"cGa", Adapter::kCga, false},
      {"EGA", Adapter::kEga, false},
      {"vga", Adapter::kVga, false},
      {"foo", Adapter::kVga, true},
      {"mda ", Adapter::kVga, true},
      {"md", Adapter::kVga, true},
  };
  for (const SettingCase& c : cases) {
    const std::string shown = c.value == nullptr ? "(unset)" : c.value;
    // Filled beforehand, so that the cases without a warning prove that the call empties the
    // string.
    std::string said = "(not cleared)";
    const Adapter adapter = AdapterFromSetting(c.value, said);
    EXPECT_EQ(adapter, c.adapter) << shown;
    if (c.warned) {
      EXPECT_EQ(said, "selfdoc: SELFDOC_ADAPTER=" + shown +
                          " names no adapter (mda, hercules, cga, ega or vga); using vga\n");
    } else {
      EXPECT_EQ(said, "") << shown;
    }
  }
}

}  // namespace
}  // namespace selfdoc
