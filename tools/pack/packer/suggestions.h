// Names a user probably meant: for messages about an unknown option or label.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selfdoc::pack {

// The candidate `name` was probably meant to be: one that differs from it only in case
// first, else the one fewest edits away (a changed, added, dropped or swapped character
// each), when few enough for a slip of the hand. Nothing when none is near.
std::optional<std::string> NearestName(const std::string& name,
                                       const std::vector<std::string>& candidates);

}  // namespace selfdoc::pack
