// Reading one key with its extended flag. Every caller (the key loop, the prompts, the
// print run) reads keys through here.
#pragma once

#include <cstdint>

#include "viewer/key_codes.h"
#include "viewer/viewer.h"

namespace selfdoc {

// One key: its character, or for a key without one its scan code with ExtendedKey set.
uint8_t ReadKeyCode(Viewer& v);

}  // namespace selfdoc
