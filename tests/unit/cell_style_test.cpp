/*
 * Pins how a PC text attribute byte becomes the look of a terminal cell. The colour order is
 * checked first, then StyleOf for colour and for monochrome adapters, and last WithoutColours,
 * which takes a finished style and expresses its colours by brightness, underline and reverse. The
 * tests are driven by tables of attributes and expected looks, and no case depends on another.
 */
#include <gtest/gtest.h>

#include "pc/frontend/cell_style.h"

namespace selfdoc {
namespace {

TEST(CellStyle, PcColoursInTheTerminalsOrder) {
  // PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey.
  // Terminal: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  const uint8_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // Red and blue change places, which swaps bits 0 and 2 of the number: 1 becomes 4 and 6 becomes
  // 3. The intensity bit 3 stays, so 9 becomes 12.
  for (uint8_t pc = 0; pc < 16; ++pc) {
    EXPECT_EQ(TerminalColour(pc), expected[pc]) << "PC colour " << static_cast<int>(pc);
  }
}

struct ColourCase {
  uint8_t attribute;
  // Chooses what bit 7 of the attribute means: blinking when true, a bright background when false.
  bool blink_enabled;
  // These are PC colour numbers, not the terminal's: the blue background of 0x1E is expected as 1,
  // not as 4.
  uint8_t foreground, background;
  bool blink;
};

TEST(CellStyle, ColourAdaptersShow16ForegroundsAndBlinkOrBrightBackgrounds) {
  const ColourCase cases[] = {
      {0x1E, false, 14, 1, false},  // yellow on blue
      {0x70, false, 0, 7, false},   // black on light grey
      {0x9F, false, 15, 9, false},  // bit 7 as bright background: light blue
      {0xF0, false, 0, 15, false},  // black on bright white
      {0x9F, true, 15, 1, true},    // bit 7 as blink
      {0x8E, true, 14, 0, true},   {0x07, true, 7, 0, false},
  };
  for (const ColourCase& c : cases) {
    const CellStyle s = StyleOf(c.attribute, false, c.blink_enabled);
    EXPECT_EQ(s.Foreground, c.foreground) << std::hex << int(c.attribute);
    EXPECT_EQ(s.Background, c.background) << std::hex << int(c.attribute);
    EXPECT_EQ(s.Blink, c.blink) << std::hex << int(c.attribute);
    // On a colour adapter the colours carry the look, so even a bright foreground such as 15 must
    // not set Bright.
    EXPECT_FALSE(s.Underline || s.Reverse || s.Invisible || s.Bright);
  }
}

struct MonoCase {
  const char* name;
  uint8_t attribute;
  bool bright, underline, reverse, blink, invisible;
};

TEST(CellStyle, MonochromeAdaptersShowTheLooksOfAMonochromeScreen) {
  // Underline needs foreground 1 on a black background: 0x01 and 0x09 have it, 0x71 does not.
  // Intensity does not make black on black visible, so 0x08 is as invisible as 0x00.
  const MonoCase cases[] = {
      {"normal", 0x07, false, false, false, false, false},
      {"bright", 0x0F, true, false, false, false, false},
      {"underline", 0x01, false, true, false, false, false},
      {"bright underline", 0x09, true, true, false, false, false},
      {"blue on a background is no underline", 0x71, false, false, false, false, false},
      {"reverse", 0x70, false, false, true, false, false},
      {"reverse, blinking", 0xF0, false, false, true, true, false},
      {"invisible", 0x00, false, false, false, false, true},
      {"invisible with intensity", 0x08, false, false, false, false, true},
      {"invisible with blink", 0x80, false, false, false, true, true},
      {"blink", 0x87, false, false, false, true, false},
      {"colours become normal, intensity bright", 0x1E, true, false, false, false, false},
      {"the error attribute", 0xF0, false, false, true, true, false},
  };
  for (const MonoCase& c : cases) {
    const CellStyle s = StyleOf(c.attribute, true, true);
    EXPECT_EQ(s.Bright, c.bright) << c.name;
    EXPECT_EQ(s.Underline, c.underline) << c.name;
    EXPECT_EQ(s.Reverse, c.reverse) << c.name;
    EXPECT_EQ(s.Blink, c.blink) << c.name;
    EXPECT_EQ(s.Invisible, c.invisible) << c.name;
    // Only light grey, white and black: a monochrome screen has no colours.
    if (c.reverse) {
      EXPECT_EQ(s.Foreground, 0) << c.name;
      EXPECT_EQ(s.Background, 7) << c.name;
    } else if (!c.invisible) {
      // Invisible cells reach neither branch, so their colours are left open here.
      EXPECT_EQ(s.Foreground, c.bright ? 15 : 7) << c.name;
      EXPECT_EQ(s.Background, 0) << c.name;
    }
  }
}

struct GreyCase {
  const char* name;
  uint8_t attribute;
  bool bright, underline, reverse;
};

TEST(CellStyle, WithoutColoursAColourScreenShowsByBrightnessAndBackground) {
  // The same foreground can give different looks: yellow is normal text on blue (0x1E) but bright
  // on black (0x0E). On blue, white is the bright one and light green is told apart by an
  // underline.
  const GreyCase cases[] = {
      // The reader's default colours and its fixed ones: four looks.
      {"normal text, yellow on blue", 0x1E, false, false, false},
      {"highlight, white on blue", 0x1F, true, false, false},
      {"status row, black on light grey", 0x70, false, false, true},
      {"the Find match, light green on blue", 0x1A, false, true, false},
      {"an error message, black on bright white", 0xF0, false, false, true},
      // On black, as on a monochrome card.
      {"light grey on black", 0x07, false, false, false},
      {"yellow on black", 0x0E, true, false, false},
      {"cyan on black", 0x03, false, false, false},
      // Darker characters on a lit cell, whatever its colour.
      {"black on red", 0x40, false, false, true},
      {"black on light blue", 0x90, false, false, true},
      {"blue on light grey", 0x71, false, false, true},
      {"light grey on blue", 0x17, false, false, false},
      {"white on red", 0x4F, true, false, false},
      {"light cyan on brown", 0x6B, false, true, false},
  };
  for (const GreyCase& c : cases) {
    // Blinking is off, so bit 7 of 0xF0 and 0x90 reaches WithoutColours as a bright background.
    const CellStyle s = WithoutColours(StyleOf(c.attribute, false, false));
    EXPECT_EQ(s.Bright, c.bright) << c.name;
    EXPECT_EQ(s.Underline, c.underline) << c.name;
    EXPECT_EQ(s.Reverse, c.reverse) << c.name;
  }
  // With blinking on, bit 7 of 0x9F becomes Blink, and dropping the colours must not lose it.
  EXPECT_TRUE(WithoutColours(StyleOf(0x9F, false, true)).Blink);
}

TEST(CellStyle, WithoutColoursAMonochromeAdaptersLooksStayAsTheyAre) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellStyle mono = StyleOf(static_cast<uint8_t>(attribute), true, true);
    EXPECT_EQ(WithoutColours(mono), mono) << std::hex << attribute;
  }
}

}  // namespace
}  // namespace selfdoc
