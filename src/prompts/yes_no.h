// The Yes/No question on the status row.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

// Shows `question` and " ? (Y/N) " on row 25 and waits for Y or N; true for Y.
bool AskYesNo(Viewer& v, const String& question);

}  // namespace selfdoc
