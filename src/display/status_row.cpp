#include "display/status_row.h"

namespace selfdoc {

void ShowKeyHelp(Viewer& v) {
  String help = FillString(' ', 17);
  help.Append("\"F\"ind, \"R\"epeat, ");
  help.Append(24);
  help.Append('/');
  help.Append(25);
  help.Append(", ");
  help.Append("PgUp/PgDn, Hm/End, Esc to exit, L:  ");
  FastWrite(v.Kit, 1, kStatusRow, v.StatusAttr, help);
  if (v.PrintAllowed || v.FileAllowed) {
    FastWrite(v.Kit, 9, kStatusRow, v.StatusAttr, "\"P\"rint, ");
  }
}

void ShowStatus(Viewer& v) {
  const uint8_t saved = CurrentAttr(v);
  CurrentAttr(v) = v.StatusAttr;
  const bool at_end = v.State.LastShownLine >= v.State.LineCount;
  FastWrite(v.Kit, 1, kStatusRow, CurrentAttr(v), at_end ? " End   " : " More..");
  MoveCursor(v.Kit, 76, kStatusRow);
  v.Con.ConsoleWriteNumber(v.State.LastShownLine, 4);
  FastWrite(v.Kit, kScreenColumns, kStatusRow, v.StatusAttr, " ");
  CurrentAttr(v) = saved;
}

void ShowError(Viewer& v, const String& message) {
  String text = message;
  text.Append(' ');
  FastWrite(v.Kit, 1, kStatusRow, kErrorAttr, text);
  v.Con.WaitMilliseconds(kErrorMilliseconds);
  ShowKeyHelp(v);
}

}  // namespace selfdoc
