/*
 * Sets up the reader on the in-memory test PC in two ways. ReaderRun drives the whole program
 * through StartProgram and learns from exceptions how it stopped; ViewerRig builds just the viewer
 * and its toolkit, so that one operation can be called directly. Both own their document block,
 * which the program or viewer uses by reference.
 */
#include "programs/test/harness.h"

#include "app/run_viewer.h"
#include "document/block_encoding.h"
#include "viewer/text_layout.h"

namespace selfdoc {

std::unique_ptr<DocumentBlock> MakeBlock(const std::string& text, uint8_t status_attr,
                                         uint8_t normal_attr, uint8_t highlight_attr) {
  // The length is capped before it is narrowed to 16 bits; otherwise a text of 70000 bytes would
  // wrap to 4464. Text beyond the capacity is dropped without a message.
  auto block = std::make_unique<DocumentBlock>();
  *block = MakeDocumentBlock(
      reinterpret_cast<const uint8_t*>(text.data()),
      static_cast<uint16_t>(text.size() > kDocCapacity ? kDocCapacity : text.size()), status_attr,
      normal_attr, highlight_attr);
  return block;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r";
  return text;
}

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r";
  return text;
}

ReaderRun::ReaderRun(const std::string& text, Adapter adapter, std::vector<std::string> args)
    : ReaderRun(MakeBlock(text), adapter, std::move(args)) {}

ReaderRun::ReaderRun(std::unique_ptr<DocumentBlock> block, Adapter adapter,
                     std::vector<std::string> args)
    : pc(adapter), block_(std::move(block)) {
  pc.SetArguments(args);
  pc.SetPrinter(&printer);
}

// ProcessEnded carries the exit code out of the program. KeysExhausted means the script ran dry,
// which leaves the screen to be read and the exit code unchanged.
bool ReaderRun::Run() {
  try {
    StartProgram(pc, *block_, watcher);
  } catch (const ProcessEnded& end) {
    ended_ = true;
    exit_code_ = end.code;
    return true;
  } catch (const KeysExhausted&) {
    return false;
  }
  return false;
}

std::string ReaderRun::Trimmed(int row) const {
  std::string text = Row(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

ViewerRig::ViewerRig(const std::string& text, Adapter adapter)
    : ViewerRig(MakeBlock(text), adapter) {}

ViewerRig::ViewerRig(std::unique_ptr<DocumentBlock> b, Adapter adapter)
    : block(std::move(b)), pc(adapter), console(pc), kit{pc, console} {
  pc.SetPrinter(&printer);
  DetectVideo(kit);
  StartCursor(kit);
  viewer = std::make_unique<Viewer>(*block, kit);
  viewer->NormalAttr = block->DefaultNormalAttr;
  viewer->HighlightAttr = block->DefaultHighlightAttr;
  viewer->StatusAttr = block->DefaultStatusAttr;
}

// The scan and the index come first, since BodyStart is read after them. MatchEnd is set one
// before ScanPos; with a BodyStart of 0 the cast makes it 65535.
void ViewerRig::Prepare() {
  ScanTitle(*viewer);
  BuildLineIndex(*viewer);
  viewer->State.ScanPos = viewer->State.BodyStart;
  viewer->State.MatchEnd = static_cast<uint16_t>(viewer->State.BodyStart - 1);
}

}  // namespace selfdoc
