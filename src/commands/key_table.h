// The reader's keys, written once: the help box shows them, every reader's --help lists
// them, and a test holds the README, the manual and the manual page to their names.
#pragma once

namespace selfdoc {

// One key: its name as the documentation spells it, and as the help box shows it (null:
// left out of the box, which has room for the usual keys only).
struct KeyName {
  const char* Name;
  const char* BoxName;
};

// Keys that do one thing.
struct KeyBinding {
  static constexpr int kMaxKeys = 4;
  KeyName Keys[kMaxKeys];  // those after the last have a null Name
  const char* Between;     // written between two of the keys
  const char* Brief;       // what they do, as the help box says it; null: not in the box
  const char* Detail;      // what they do, as --help says it
  bool PrintOnly;          // offered only when the document may be printed or exported
};

// Codes 24 and 25 are the arrow glyphs.
inline constexpr KeyBinding kKeyBindings[] = {
    {{{"Down", "\x19"}, {"Space", "Space"}, {"j", "j"}, {"Enter", "Enter"}},
     " ",
     "one line down",
     "one line down",
     false},
    {{{"Up", "\x18"}, {"k", "k"}}, " ", "one line up", "one line up", false},
    {{{"PgDn", "PgDn"}, {"PgUp", "PgUp"}, {"b", "b"}},
     " ",
     "a page down, a page up",
     "one page down, one page up",
     false},
    {{{"Home", "Home"}, {"<", "<"}, {"Ctrl-PgUp", nullptr}},
     " ",
     "the top",
     "the first page",
     false},
    {{{"End", "End"}, {">", ">"}, {"Ctrl-PgDn", nullptr}, {"Shift-F3", nullptr}},
     " ",
     "the end",
     "the last page",
     false},
    {{{"1", "1"}, {"9", "9"}},
     " to ",
     "jump from a menu entry",
     "jump from the menu entry with that digit",
     false},
    {{{"F", "F"}, {"/", "/"}}, " or ", "find a text", "find a text (either case)", false},
    {{{"R", "R"}, {"N", "N"}}, " or ", "find it again", "find it again", false},
    {{{"Backspace", "Backspace"}},
     " ",
     "back before the last jump",
     "back before the last jump, search, Home or End",
     false},
    {{{"P", "P"}},
     " ",
     "print, or write to a file",
     "print or export the document, when it allows it",
     true},
    {{{"?", "?"}, {"F1", "F1"}}, " or ", "this help", "the keys in a box over the page", false},
    {{{"Esc", "Esc"}, {"Q", "Q"}}, " or ", "leave the reader", "leave", false},
    {{{"Ctrl-C", nullptr}}, " ", nullptr, "leave at once", false},
};

}  // namespace selfdoc
