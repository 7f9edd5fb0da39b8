// Runs the reader in-process on the test PC and reads what it shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/document_block.h"
#include "pc/test/test_pc.h"
#include "viewer/viewer.h"

namespace selfdoc {

// A block holding `text` ("\r" ends a line) and the given defaults.
std::unique_ptr<DocumentBlock> MakeBlock(const std::string& text,
                                         uint8_t status_attr = kDeliveredStatusAttr,
                                         uint8_t normal_attr = kDeliveredNormalAttr,
                                         uint8_t highlight_attr = kDeliveredHighlightAttr);

// The lines joined, each ended by a CR.
std::string Lines(const std::vector<std::string>& lines);
// Body lines "Line 1" .. "Line n", each ended by a CR.
std::string NumberedLines(int count);

// One run of the whole program: build, script keys on pc, Run, then read the screen.
class ReaderRun {
 public:
  explicit ReaderRun(const std::string& text, Adapter adapter = Adapter::kVga,
                     std::vector<std::string> args = {});
  explicit ReaderRun(std::unique_ptr<DocumentBlock> block, Adapter adapter = Adapter::kVga,
                     std::vector<std::string> args = {});

  // The printer outlives the PC, which closes a print stream still open at its end.
  MemoryPrinter printer;
  TestPc pc;
  // Told about the key loop's waits, when set.
  KeyLoopWatcher* watcher = nullptr;

  // Runs the program until it ends (true, exit code set) or waits for a key that the
  // script does not hold (false).
  bool Run();
  bool Ended() const { return ended_; }
  int ExitCode() const { return exit_code_; }

  // Row text, 80 characters; cells as character and attribute (1-based).
  std::string Row(int row) const { return pc.RowText(row); }
  uint8_t Char(int column, int row) const {
    return static_cast<uint8_t>(pc.Cell(column, row) & 0xFF);
  }
  uint8_t Attr(int column, int row) const {
    return static_cast<uint8_t>(pc.Cell(column, row) >> 8);
  }
  // Row text with trailing blanks removed.
  std::string Trimmed(int row) const;

  const DocumentBlock& block() const { return *block_; }

 private:
  std::unique_ptr<DocumentBlock> block_;
  bool ended_ = false;
  int exit_code_ = -1;
};

// A viewer set up over a test PC without running it, for testing one operation.
struct ViewerRig {
  explicit ViewerRig(const std::string& text, Adapter adapter = Adapter::kVga);
  explicit ViewerRig(std::unique_ptr<DocumentBlock> block, Adapter adapter = Adapter::kVga);

  std::unique_ptr<DocumentBlock> block;
  MemoryPrinter printer;
  TestPc pc;
  Console console;
  Toolkit kit;
  std::unique_ptr<Viewer> viewer;

  Viewer& v() { return *viewer; }
  // Scans the title and builds the line index, with the delivered attributes in force.
  void Prepare();
};

}  // namespace selfdoc
