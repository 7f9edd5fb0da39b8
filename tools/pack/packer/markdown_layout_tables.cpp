// Tables: cells in aligned columns where they fit the screen.

// The parser's table extension: a table's columns, their alignments and its header row.
#include <cmark-gfm-core-extensions.h>

#include <algorithm>

#include "packer/markdown_layout_walk.h"

namespace selfdoc::pack::markdown_walk {

// Turns the parser's table into rows of glyph cells and lays them out in LayTable, which also
// serves tables gathered from raw HTML. LayTable first measures every column, then decides once
// for the whole table: padded columns with a rule under the first row if they fit the room, else
// each row as wrapped text with bars between its cells. Each parsed row is freed as soon as its
// glyphs and position are taken, so a table can be laid out from its nodes only once.
void Layout::Table(cmark_node* table, const Glyphs& prefix) {
  const uint16_t columns = cmark_gfm_extensions_get_table_columns(table);
  const uint8_t* align = cmark_gfm_extensions_get_table_alignments(table);
  std::vector<std::vector<Glyphs>> rows;
  std::vector<MarkdownPos> row_pos;
  for (cmark_node *row = cmark_node_first_child(table), *next = nullptr; row != nullptr;
       row = next) {
    // Fetched before the row is freed below, as its links go with it.
    next = cmark_node_next(row);
    const uint8_t style = cmark_gfm_extensions_get_table_row_is_header(row) ? kStrong : 0;
    std::vector<Glyphs> cells;
    for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr;
         cell = cmark_node_next(cell)) {
      Glyphs glyphs;
      Inlines(cell, style, glyphs);
      cells.push_back(std::move(glyphs));
    }
    cells.resize(columns);
    rows.push_back(std::move(cells));
    row_pos.push_back(PosOf(row));
    cmark_node_free(row);  // its cells are glyphs now
  }
  std::vector<char> aligns(columns, 0);
  for (size_t c = 0; c < columns && align != nullptr; ++c) aligns[c] = static_cast<char>(align[c]);
  LayTable(rows, row_pos, aligns, prefix);
}

void Layout::LayTable(std::vector<std::vector<Glyphs>>& rows,
                      const std::vector<MarkdownPos>& row_pos, const std::vector<char>& aligns,
                      const Glyphs& prefix) {
  const size_t columns = aligns.size();
  std::vector<size_t> widths(columns, 0);
  for (std::vector<Glyphs>& cells : rows) {
    cells.resize(columns);
    for (size_t c = 0; c < columns; ++c) {
      // A row is measured and emitted as one line, so a break inside a cell must not split it.
      for (Glyph& g : cells[c]) g.hard_break = false;
      widths[c] = std::max(widths[c], cells[c].size());
    }
  }
  // Each gap between columns takes 3 places (blank, bar, blank): widths 5, 8 and 4 need 17 + 6 =
  // 23. Zero columns are handled apart because the unsigned subtraction would wrap round.
  size_t total = columns == 0 ? 0 : 3 * (columns - 1u);
  for (size_t w : widths) total += w;
  const bool aligned = total <= Room(prefix);
  for (size_t r = 0; r < rows.size(); ++r) {
    Glyphs line;
    for (size_t c = 0; c < columns; ++c) {
      const Glyphs& cell = rows[r][c];
      const MarkdownPos pos = cell.empty() ? row_pos[r] : cell[0].pos;
      if (c > 0) {
        Glyph bar;
        bar.pos = pos;
        // In a wrapped row the blanks around the bar are places to break; in an aligned one they
        // must stay put.
        bar.breakable = !aligned;
        line.push_back(bar);
        bar.ch = kColumnBar;
        bar.breakable = false;
        line.push_back(bar);
        bar.ch = U' ';
        bar.breakable = !aligned;
        line.push_back(bar);
      }
      if (!aligned) {
        line.insert(line.end(), cell.begin(), cell.end());
        continue;
      }
      const size_t pad = widths[c] - cell.size();
      const char a = aligns[c];
      // Centring puts the odd blank on the right: a pad of 5 gives 2 before and 3 after.
      // Alignments other than 'r' and 'c' put the whole pad after the cell.
      const size_t before = a == 'r' ? pad : a == 'c' ? pad / 2 : 0;
      Glyphs left = Blanks(before, pos), right = Blanks(pad - before, pos);
      line.insert(line.end(), left.begin(), left.end());
      line.insert(line.end(), cell.begin(), cell.end());
      line.insert(line.end(), right.begin(), right.end());
    }
    if (!aligned) {
      // Continuation lines stand 2 further in, which tells them from the start of the next row.
      Glyphs hanging = prefix;
      const Glyphs two = Blanks(2, row_pos[r]);
      hanging.insert(hanging.end(), two.begin(), two.end());
      EmitWrapped(prefix, hanging, line);
      continue;
    }
    while (!line.empty() && line.back().ch == U' ' && line.back().style == 0) line.pop_back();
    Emit(prefix, line);
    if (r == 0 && rows.size() > 0) {
      Glyphs rule;
      Glyph g;
      g.ch = kRule;
      g.pos = row_pos[r];
      for (size_t c = 0; c < columns; ++c) {
        if (c > 0) {
          rule.push_back(g);
          // The cross falls under the bar: with a first column 3 wide, both are the fifth glyph
          // after the prefix.
          g.ch = kRuleCross;
          rule.push_back(g);
          g.ch = kRule;
          rule.push_back(g);
        }
        rule.insert(rule.end(), widths[c], g);
      }
      Emit(prefix, rule);
    }
  }
}

}  // namespace selfdoc::pack::markdown_walk
