// Row 25: the key help, the position indicator and the two-second messages.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

inline constexpr uint16_t kErrorMilliseconds = 2000;

void ShowKeyHelp(Viewer& v);
void ShowStatus(Viewer& v);
void ShowError(Viewer& v, const String& message);

}  // namespace selfdoc
