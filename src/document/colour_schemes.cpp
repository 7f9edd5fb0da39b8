#include "document/colour_schemes.h"

namespace selfdoc {

const ColourScheme kColourSchemes[kColourSchemeCount] = {
    {0x07, 0x0E, 0x70},  //  0 grey on black, yellow; black on grey
    {0x07, 0x0C, 0x80},  //  1 grey on black, light red; black on dark grey
    {0x07, 0x0C, 0x40},  //  2 grey on black, light red; black on red
    {0x07, 0x0E, 0x80},  //  3 grey on black, yellow; black on dark grey
    {0x07, 0x0F, 0x1E},  //  4 grey on black, white; yellow on blue
    {0x0F, 0x0E, 0x4F},  //  5 white on black, yellow; white on red
    {0x02, 0x03, 0x80},  //  6 green on black, cyan; black on dark grey
    {0x0E, 0x0F, 0x1F},  //  7 yellow on black, white; white on blue
    {0x03, 0x0F, 0x90},  //  8 cyan on black, white; black on light blue
    {0x03, 0x0F, 0x30},  //  9 cyan on black, white; black on cyan
    {0x1F, 0x1E, 0x90},  // 10 white on blue, yellow; black on light blue
    {0x1F, 0x1E, 0x70},  // 11 white on blue, yellow; black on grey
    {0x1F, 0x1E, 0x30},  // 12 white on blue, yellow; black on cyan
    {0x1E, 0x1F, 0x70},  // 13 yellow on blue, white; black on grey
    {0x1A, 0x1F, 0x90},  // 14 light green on blue, white; black on light blue
    {0x9F, 0x9E, 0x70},  // 15 white on light blue, yellow; black on grey
    {0x5E, 0x5F, 0x40},  // 16 yellow on magenta, white; black on red
    {0x8F, 0x8E, 0x70},  // 17 white on dark grey, yellow; black on grey
    {0x6E, 0x6F, 0x40},  // 18 yellow on brown, white; black on red
};

}  // namespace selfdoc
