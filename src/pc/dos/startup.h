// The start of a small-model DOS program: the entry code sets DS and ES to the data
// segment (which is also the stack segment), clears the zeroed data and calls DosMain
// with the segment of the program's prefix. DosMain must not return; only the entry code
// calls it, so it is kept when the link optimises the program as a whole.
#pragma once

#include <cstdint>

extern "C" [[noreturn]] __attribute__((used)) void DosMain(uint16_t psp_segment);
