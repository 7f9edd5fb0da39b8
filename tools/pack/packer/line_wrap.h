// Plain lines wider than the screen, wrapped at blanks; and the form feeds a plain text
// marks its pages with, left out.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "packer/source_parse.h"

namespace selfdoc::pack {

// A plain line cut into lines of at most 80 columns, at blanks where it can be: the
// blanks at a break go, a word longer than a line is cut. The lines after the first keep
// the line's indent, and a list item's text its column. `put` is given each line in turn,
// so that a long line is never held twice; the result is how many lines it gave.
size_t WrapLine(const std::vector<Token>& line,
                const std::function<void(const std::vector<Token>&)>& put);

// Leaves out the form feeds of a plain line and returns how many there were. A text
// file marks its page breaks with them; the reader's print run makes pages of its own, and
// a form feed sent among them would put the printer's page out of step with the page
// headers, so a line that holds only a form feed becomes an empty line.
size_t DropFormFeeds(std::vector<Token>& tokens);

}  // namespace selfdoc::pack
