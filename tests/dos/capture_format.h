// The files that the DOS test machine's key runner reads and writes, shared by RUNKEYS.EXE
// and the host side of the tests.
//
// A key script is a sequence of 6-byte entries: the BIOS key word (scan code high,
// character low, little-endian), the kind (a key or Ctrl-Break), a zero byte, and the
// number of keyboard polls after which the key arrives without being waited for
// (kOnlyWhenWaited: it arrives when the program waits for a key). An entry of the kind
// kKindNoWaitService is no key: it makes the runner answer the AT wait service as a BIOS
// without it would, so that the program must time its waits by itself; one of the kind
// kKindPrinterOffline makes the printer port answer as a printer that is switched off.
//
// A capture is a sequence of records, each starting with its tag byte:
//   'K' frame              the program asks for a key (int 16h function 0 or 10h)
//   'W' ms:2 frame         the program waits (int 15h function 86h), for ms milliseconds
//   'Z' frame              the screen the program left when it ended
//   'E'                    the program asked for a key after the script's last one
//   'P' count:2 bytes      bytes the program sent to the first printer
//   'O'                    more printer bytes came than the runner keeps
//   'V' int:1 in:8 out:8   a video or mouse call (int 10h or 33h) with AX, BX, CX, DX as
//                          the program loaded them and as the BIOS or driver left them
//   'L'                    calls were made while DOS was busy and the buffer full: lost
//   'S' offset:2           the lowest offset the program's stack reached at a hooked call
//   'X' type:1 code:1      the program ended: DOS's termination type and the exit code
// A frame is the video mode, the active page, the cursor column and row (0-based), the
// cursor's start and end scan lines, the blink state (1: attribute bit 7 blinks, 0: it
// gives a bright background, kBlinkUnknown where the adapter does not tell: every one but
// the VGA, whose attribute controller can be read), and the 4000 bytes of the active page.
#pragma once

#include <cstdint>

namespace selfdoc::dos_capture {

inline constexpr uint16_t kOnlyWhenWaited = 0xFFFF;
inline constexpr uint8_t kKindKey = 0;
inline constexpr uint8_t kKindBreak = 1;
inline constexpr uint8_t kKindNoWaitService = 2;
inline constexpr uint8_t kKindPrinterOffline = 3;
inline constexpr uint16_t kScriptEntrySize = 6;
inline constexpr uint16_t kMaxScriptEntries = 1024;

inline constexpr uint8_t kTagKeyRead = 'K';
inline constexpr uint8_t kTagWait = 'W';
inline constexpr uint8_t kTagFinal = 'Z';
inline constexpr uint8_t kTagScriptEnded = 'E';
inline constexpr uint8_t kTagPrinter = 'P';
inline constexpr uint8_t kTagPrinterOverflow = 'O';
inline constexpr uint8_t kTagExit = 'X';
inline constexpr uint8_t kTagCall = 'V';
inline constexpr uint8_t kTagCallsLost = 'L';
inline constexpr uint8_t kTagStack = 'S';
inline constexpr uint16_t kCallRecordBytes = 18;

inline constexpr uint16_t kScreenBytes = 4000;
inline constexpr uint16_t kFrameHeader = 7;
inline constexpr uint8_t kBlinkUnknown = 0xFF;
inline constexpr uint16_t kFrameBytes = kFrameHeader + kScreenBytes;

}  // namespace selfdoc::dos_capture
