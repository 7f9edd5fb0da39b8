#include "pc/frontend/cell_style.h"

namespace selfdoc {

CellStyle StyleOf(uint8_t attribute, bool monochrome, bool blink_enabled) {
  CellStyle style;
  const bool bit7 = (attribute & 0x80) != 0;
  if (!monochrome) {
    style.Foreground = attribute & 0x0F;
    style.Background = blink_enabled ? (attribute >> 4) & 0x07 : attribute >> 4;
    style.Blink = blink_enabled && bit7;
    return style;
  }
  // A monochrome screen knows light grey on black, and it decides by the colour bits
  // without intensity: black on black shows nothing, black on grey is reverse video,
  // blue on black is underlined; bit 3 brightens the characters.
  const uint8_t foreground = attribute & 0x07;
  const uint8_t background = (attribute >> 4) & 0x07;
  style.Blink = blink_enabled && bit7;
  if (foreground == 0 && background == 0) {
    style.Invisible = true;
    return style;
  }
  if (foreground == 0 && background == 7) {
    style.Reverse = true;
    style.Foreground = 0;
    style.Background = 7;
    return style;
  }
  style.Bright = (attribute & 0x08) != 0;
  style.Foreground = style.Bright ? 15 : 7;
  style.Underline = foreground == 1 && background == 0;
  return style;
}

namespace {

// The brightness of the PC colours on a grey screen (their luminance on a VGA).
constexpr uint8_t kGrey[16] = {0,  19,  100, 119, 51,  70,  101, 170,
                               85, 104, 185, 204, 136, 155, 236, 255};

constexpr uint8_t kBlack = 0, kLightGrey = 7, kYellow = 14, kWhite = 15;

}  // namespace

CellStyle WithoutColours(const CellStyle& style) {
  CellStyle grey = style;
  const uint8_t foreground = style.Foreground & 0x0F;
  const uint8_t background = style.Background & 0x0F;
  if (kGrey[background] > kGrey[foreground]) {
    grey.Reverse = true;  // a lit cell with darker characters: the status row, errors
  } else if (background == kBlack) {
    // As on a monochrome card, the intensity bit brightens the characters.
    grey.Bright = grey.Bright || foreground >= 8;
  } else if (foreground == kWhite) {
    // On a coloured background the PC's text is bright already: white stands out as
    // bright, yellow and light grey are the plain text, and any other colour (the Find
    // match's light green) is marked by underlining.
    grey.Bright = true;
  } else if (foreground != kYellow && foreground != kLightGrey) {
    grey.Underline = true;
  }
  return grey;
}

uint8_t TerminalColour(uint8_t pc_colour) {
  static constexpr uint8_t kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<uint8_t>(kOrder[pc_colour & 0x07] | (pc_colour & 0x08));
}

}  // namespace selfdoc
