// Recognising the title line and indexing the body lines, once at start-up.
#pragma once

#include "viewer/viewer.h"

namespace selfdoc {

// Sets BodyStart, PrintAllowed and FileAllowed from the title line, if there is one.
void ScanTitle(Viewer& v);

// Sets TextEnd, LineStart and LineCount. A text of more than 6999 body lines ends with
// the line end of its 6999th.
void BuildLineIndex(Viewer& v);

}  // namespace selfdoc
