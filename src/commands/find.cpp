#include "commands/find.h"

#include "commands/movements.h"
#include "commands/search_scan.h"
#include "display/status_row.h"
#include "prompts/edit_field.h"

namespace selfdoc {

namespace {

constexpr uint8_t kSearchTextLength = 28;
constexpr uint8_t kSearchFieldColumn = 7;  // just after "Find: "
// The body row on which the line holding a match is placed, unless it lies in the first
// lines of the document.
constexpr uint16_t kMatchRowLine = 11;

// The screen row of the match line on the page that FindText draws for it.
uint8_t MatchRow(uint16_t match_line) {
  return match_line <= kMatchRowLine ? static_cast<uint8_t>(match_line + 1)
                                     : static_cast<uint8_t>(kMatchRowLine + 1);
}

// Column of `target` on screen when the line that starts at `line_start` is drawn: tabs
// take 8, codes and hidden sequences (the mark and the digits right after it) none, every
// other byte one. Columns past the row stay at 81.
uint16_t ColumnOf(const Viewer& v, uint16_t line_start, uint16_t target) {
  uint16_t column = 1;
  uint16_t p = line_start;
  while (p < target) {
    uint8_t columns;
    p = BodyStep(DocBytes{v}, p, static_cast<uint16_t>(target - 1), columns);
    column = static_cast<uint16_t>(column + columns);
    if (column > kScreenColumns + 1) column = kScreenColumns + 1;
  }
  return column;
}

}  // namespace

void FindText(Viewer& v, uint8_t key) {
  ViewerState& s = v.State;
  if (key == 'F') {
    FastWrite(v.Kit, 1, kStatusRow, kPromptAttr, "Find: ");
    v.SearchText = EditField(v, kSearchFieldColumn, kStatusRow, v.SearchText, kSearchTextLength,
                             v.EditAccepted, FieldChars::kText);
    ShowKeyHelp(v);
  }
  if (v.SearchText.Empty() || v.EditAccepted == 0) return;

  v.SearchKey = SearchKeyOf(v.SearchText);
  // Repeat goes on right after the last match; it never looks before the body, also when
  // no search has succeeded yet.
  uint16_t first = key == 'F' ? s.BodyStart : static_cast<uint16_t>(s.MatchEnd + 1);
  if (first < s.BodyStart) first = s.BodyStart;

  FastWrite(v.Kit, 1, kStatusRow, kFieldAttr, "Searching . . . ");
  const uint16_t match_end = ScanForKey(v, first, v.SearchKey);
  ShowKeyHelp(v);
  ShowStatus(v);
  if (match_end == 0) {
    ShowError(v, "    NOT FOUND  ");
    return;
  }

  s.MatchEnd = match_end;
  s.MatchLine = LineOfPosition(v, match_end);
  const uint16_t top =
      s.MatchLine <= kMatchRowLine ? 1 : static_cast<uint16_t>(s.MatchLine - (kMatchRowLine - 1));
  ShowPageFrom(v, top);
  ShowStatus(v);
  HighlightMatch(v, MatchAttr(v));
}

void HighlightMatch(Viewer& v, uint8_t attribute) {
  const ViewerState& s = v.State;
  const uint8_t length = v.SearchText.Length;
  if (length == 0 || s.MatchLine == 0 || s.MatchLine > s.LineCount) return;
  const uint16_t line_start = s.LineStart[s.MatchLine];
  if (s.MatchEnd < line_start) return;

  // The match's first character: the length-th byte before MatchEnd that is not a code.
  uint16_t match_start = s.MatchEnd;
  uint8_t counted = 0;
  for (uint16_t q = s.MatchEnd;; --q) {
    if (!IsControlCode(DocByte(v, q)) && ++counted == length) {
      match_start = q;
      break;
    }
    if (q == line_start) {
      match_start = q;
      break;
    }
  }

  uint16_t column = ColumnOf(v, line_start, match_start);
  const uint8_t row = MatchRow(s.MatchLine);
  for (uint16_t q = match_start; q <= s.MatchEnd; ++q) {
    const uint8_t b = DocByte(v, q);
    if (IsControlCode(b)) continue;
    if (column <= kScreenColumns) {
      FastWrite(v.Kit, static_cast<uint8_t>(column), row, attribute, CharString(b));
      ++column;
    }
  }
}

}  // namespace selfdoc
