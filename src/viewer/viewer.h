// The state of one run of the reader: the viewer's record and the values that several
// subsystems share. One object per run, so that many readers can run in one process.
#pragma once

#include <cstdint>

#include "common/screen_geometry.h"
#include "common/string.h"
#include "document/document_block.h"
#include "document/text_format.h"
#include "screen/console/console.h"
#include "screen/toolkit.h"
#include "viewer/page_history.h"

namespace selfdoc {

// The line index holds one entry past the last body line: where the text ends.
inline constexpr uint16_t kMaxLines = kMaxBodyLines + 1;
static_assert(kLineColumns == kScreenColumns, "a body line fills a screen row");

// Fixed attributes that no colour scheme changes.
inline constexpr uint8_t kPromptAttr = MakeAttr(14, 1);
inline constexpr uint8_t kFieldAttr = MakeAttr(15, 1);
inline constexpr uint8_t kErrorAttr = MakeAttr(0, 15);

// The viewer's record. Find's scan keeps its working position and match count in locals.
struct ViewerState {
  // Find: the position of the last character of the latest match, after which Repeat
  // goes on, and the body line that holds it, for the highlight.
  uint16_t MatchEnd = 0;
  uint16_t MatchLine = 0;
  // The print run: whether the output line has characters but no line end yet, the
  // number of the page being printed and the line ends sent on it so far.
  bool MidLine = false;
  uint16_t PageNumber = 0;
  uint16_t PageLinesDone = 0;
  uint8_t SavedAttr = 0;    // the console's attribute as found at start, put back at exit
  uint16_t BodyStart = 1;   // the position of the first body byte, after any title line
  uint16_t DrawColumn = 1;  // the screen column of the next character DrawLine draws
  // The number of the body line on row 24: rows 2 to 24 show the lines from 22 above it,
  // blank where a number exceeds LineCount.
  uint16_t LastShownLine = 0;
  uint16_t LineCount = 0;  // the number of body lines
  uint16_t ScanPos = 1;    // the next byte DrawLine draws
  uint16_t TextEnd = 0;    // the position of the last text byte: DocLength - 1
  String ParameterText;    // the command-line parameter while it is converted
  // The upper-cased code of the key being handled (0 before the first); the Yes/No
  // question leaves its Y or N here too.
  uint8_t KeyCode = 0;
  // Where each body line starts, from index 1 to LineCount + 1 (where the text ends):
  // BuildLineIndex sets those, and nothing reads past them. The rest is left as it is,
  // so that the start does not write 14 kB it never reads.
  uint16_t LineStart[kMaxLines + 1];
  uint8_t PageLength = 66;  // the printed page's length in lines, kept between print runs
};

struct Viewer;

// Told when the key loop waits for a command key and when it has read one. A platform
// with other ways in than the keyboard (a wheel, a tap on the screen) acts on them only
// while the loop waits there, never inside a prompt, a question or the help box.
class KeyLoopWatcher {
 public:
  virtual void AwaitingCommand(const Viewer& v) = 0;
  virtual void CommandRead() = 0;

 protected:
  ~KeyLoopWatcher() = default;
};

struct Viewer {
  Viewer(const DocumentBlock& block, Toolkit& kit) : Block(block), Kit(kit), Con(kit.Con) {}

  const DocumentBlock& Block;
  Toolkit& Kit;
  Console& Con;

  uint8_t NormalAttr = 0;
  uint8_t HighlightAttr = 0;
  uint8_t StatusAttr = 0;
  uint8_t VideoClass = 0;
  bool ExtendedKey = false;
  bool PrintAllowed = false;
  bool FileAllowed = false;
  String SearchText;
  String SearchKey;
  bool InsertMode = true;
  int16_t EditAccepted = 0;
  Stream OutputStream;
  bool OutputToFile = false;
  bool OutputFailed = false;

  ViewerState State;
  PageHistory History;
  KeyLoopWatcher* Watcher = nullptr;  // none but on the web page
};

// The text byte at position p (1-based). Positions outside DocText read as a line end, so
// that no scan can leave the block whatever it holds.
inline uint8_t DocByte(const Viewer& v, uint16_t p) {
  return (p >= 1 && p <= kDocCapacity) ? v.Block.DocText[p - 1] : kCarriageReturn;
}

// The text as the format's rules read it (text_format.h): DocByte of the run's block.
struct DocBytes {
  const Viewer& v;
  uint8_t operator()(uint16_t p) const { return DocByte(v, p); }
};

// The attribute the console draws in, shared by body drawing and the console's writes.
inline uint8_t& CurrentAttr(Viewer& v) {
  return v.Con.CurrentAttr;
}

}  // namespace selfdoc
