// The parameters of a terminal description's strings: the %-language of a cursor move, a
// scroll region or a colour (push a parameter, add one, print it in decimal, compare,
// choose) worked out for numbers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace selfdoc {

// `cap` with its %-codes worked out for the numbers in `params` (the first nine count;
// missing ones are 0). Bounded: it reads nothing outside `cap`, its stack holds a few
// numbers (taking from it empty gives 0, pushing onto it full drops the number), and the
// result stops at a few kilobytes. Codes it does not know are left out; string
// parameters (%s, %l) have no place among numbers and give nothing and 0.
std::string ExpandParameters(std::string_view cap, std::initializer_list<int> params);

}  // namespace selfdoc
