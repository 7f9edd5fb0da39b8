#include "app/run_viewer.h"

#include "app/key_loop.h"
#include "display/page_drawing.h"
#include "display/status_row.h"
#include "viewer/text_layout.h"

namespace selfdoc {

namespace {

// Takes the colour scheme from a single command-line parameter; refuses a bad one by
// ending the program with the list of valid numbers.
void ChooseColourScheme(Viewer& v) {
  if (v.Con.CommandWordCount() != 1) return;
  v.State.ParameterText = v.Con.CommandWord(1);
  int32_t scheme = 0;
  const uint16_t error = Console::TextToNumber(v.State.ParameterText, scheme);
  if (error != 0 || scheme < 0 || scheme > kColourSchemeCount - 1) {
    v.Con.ConsoleWriteLine("");
    String refusal("Valid colours 0..");
    refusal.Append(Console::NumberToText(static_cast<int32_t>(kColourSchemeCount - 1)));
    v.Con.ConsoleWriteLine(refusal);
    BlinkOn(v.Kit, v.VideoClass);
    v.Con.EndProcess(0);
  }
  ApplyColourScheme(v, static_cast<uint8_t>(scheme));
}

// What Ctrl-Break's way out gives back: the cursor and blinking, as ExitViewer does; the
// screen stays as it is, with ^C under the last line.
void RestoreOnBreak(void* viewer) {
  Viewer& v = *static_cast<Viewer*>(viewer);
  BlinkOn(v.Kit, v.VideoClass);
  CursorOn(v.Kit);
}

uint8_t FindVideoClass(Toolkit& kit) {
  if (!IsColourAdapter(kit)) return kMonochromeClass;
  return IsEgaOrVga(kit) ? kEgaVgaClass : kCgaClass;
}

}  // namespace

void StartProgram(Pc& pc, const DocumentBlock& block, KeyLoopWatcher* watcher) {
  Console console(pc);
  Toolkit kit{pc, console};
  DetectVideo(kit);
  ResetMouse(kit);
  StartCursor(kit);
  Viewer viewer(block, kit);
  viewer.Watcher = watcher;
  RunViewer(viewer);
}

void RunViewer(Viewer& v) {
  ViewerState& s = v.State;
  v.SearchText = String();
  s.SavedAttr = CurrentAttr(v);
  v.Con.ConsoleColourMode();
  v.VideoClass = FindVideoClass(v.Kit);
  BlinkOff(v.Kit, v.VideoClass);
  v.NormalAttr = v.Block.DefaultNormalAttr;
  v.HighlightAttr = v.Block.DefaultHighlightAttr;
  v.StatusAttr = v.Block.DefaultStatusAttr;
  ChooseColourScheme(v);
  v.Con.OnBreakExit(RestoreOnBreak, &v);
  CursorOff(v.Kit);
  s.PageLength = 66;
  v.InsertMode = true;
  ScanTitle(v);
  s.ScanPos = s.BodyStart;
  BuildLineIndex(v);
  // Repeat before any successful search starts at the first byte of the body.
  s.MatchEnd = static_cast<uint16_t>(s.BodyStart - 1);
  if (s.BodyStart > 1) DrawTitle(v);
  ShowKeyHelp(v);
  s.LastShownLine = 0;
  DrawPage(v);
  RunKeyLoop(v);
}

void ExitViewer(Viewer& v) {
  BlinkOn(v.Kit, v.VideoClass);
  CurrentAttr(v) = v.State.SavedAttr;
  for (uint8_t row = 1; row <= kScreenRows; ++row) {
    FastWrite(v.Kit, 1, row, CurrentAttr(v), FillString(' ', kScreenColumns));
  }
  MoveCursor(v.Kit, 1, 1);
  CursorOn(v.Kit);
  v.Con.EndProcess(0);
}

}  // namespace selfdoc
