// The PC text screen that every reader shows, and how the reader lays it out: 80 columns
// by 25 rows, the title on row 1, the body on rows 2 to 24, the status on row 25. Rows
// and columns count from 1 here, as the reader's logic counts them.
#pragma once

#include <cstdint>

namespace selfdoc {

inline constexpr uint8_t kScreenColumns = 80;
inline constexpr uint8_t kScreenRows = 25;

inline constexpr uint8_t kTitleRow = 1;
inline constexpr uint8_t kBodyTop = 2;
inline constexpr uint8_t kBodyBottom = kScreenRows - 1;
inline constexpr uint8_t kStatusRow = kScreenRows;
// The body lines of one page.
inline constexpr uint8_t kPageLines = kBodyBottom - kBodyTop + 1;

}  // namespace selfdoc
