// The spine of a run: program start, the viewer's start-up with the colour schemes, and
// the exit.
#pragma once

#include <cstdint>

#include "document/colour_schemes.h"
#include "pc/pc.h"
#include "viewer/viewer.h"

namespace selfdoc {

// Starts the console, detects the adapter, resets the mouse, starts the cursor services
// and runs the viewer on `block`, telling `watcher` (if any) about the key loop's waits.
// Never returns: the run ends the process.
[[noreturn]] void StartProgram(Pc& pc, const DocumentBlock& block,
                               KeyLoopWatcher* watcher = nullptr);

[[noreturn]] void RunViewer(Viewer& v);
[[noreturn]] void ExitViewer(Viewer& v);

// Scheme 0..18: sets NormalAttr, HighlightAttr and StatusAttr.
void ApplyColourScheme(Viewer& v, uint8_t scheme);

}  // namespace selfdoc
