// What a monochrome screen (a DOS reader on a monochrome card, or the reader with
// SELFDOC_ADAPTER=mda) makes of a document's colours: it knows only normal, bright,
// underlined, reverse, blinking and invisible text, so colours that differ on a colour
// screen may look alike there, or show nothing.
#pragma once

#include <string>
#include <vector>

#include "packer/reader_file.h"

namespace selfdoc::pack {

// The colours' losses on a monochrome screen, one sentence each, to follow "on a
// monochrome screen": attributes that show nothing, and normal text that looks like the
// highlighted text or like the title and status rows.
std::vector<std::string> MonochromeLosses(Attributes attributes);

}  // namespace selfdoc::pack
