#include "packer/monochrome.h"

#include <cstdio>

namespace selfdoc::pack {
namespace {

// A monochrome card decides by the colour bits without intensity: black on black shows
// nothing, black on grey is reverse video, blue on black is underlined, any other is
// normal; bit 3 brightens the characters and bit 7 makes them blink.
struct Look {
  bool invisible = false, reverse = false, underline = false, bright = false, blink = false;
  bool operator==(const Look&) const = default;
};

Look LookOf(uint8_t attribute) {
  Look look;
  const uint8_t foreground = attribute & 0x07, background = (attribute >> 4) & 0x07;
  look.blink = (attribute & 0x80) != 0;
  look.invisible = foreground == 0 && background == 0;
  look.reverse = foreground == 0 && background == 7;
  if (look.invisible || look.reverse) return look;
  look.bright = (attribute & 0x08) != 0;
  look.underline = foreground == 1 && background == 0;
  return look;
}

struct Role {
  const char* name;
  bool plural;
  uint8_t attribute;
};

std::string Named(const Role& role) {
  char number[8];
  std::snprintf(number, sizeof number, "%02X", role.attribute);
  return std::string(role.name) + " (attribute " + number + ")";
}

}  // namespace

std::vector<std::string> MonochromeLosses(Attributes attributes) {
  const Role status{"the title and status rows", true, attributes.status};
  const Role normal{"normal text", false, attributes.normal};
  const Role highlight{"highlighted text", false, attributes.highlight};
  std::vector<std::string> losses;
  for (const Role& role : {status, normal, highlight}) {
    if (LookOf(role.attribute).invisible) {
      losses.push_back(Named(role) + (role.plural ? " show" : " shows") +
                       " nothing: black on black");
    }
  }
  for (const Role& role : {highlight, status}) {
    const Look look = LookOf(role.attribute);
    if (!look.invisible && !LookOf(normal.attribute).invisible &&
        look == LookOf(normal.attribute)) {
      losses.push_back(Named(role) + (role.plural ? " look" : " looks") + " the same as " +
                       Named(normal));
    }
  }
  return losses;
}

}  // namespace selfdoc::pack
