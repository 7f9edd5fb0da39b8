#include "prompts/edit_field.h"

#include "prompts/keyboard.h"

namespace selfdoc {

namespace {

// One call of the field: the text being edited and the cursor's place in it.
struct Field {
  Viewer& v;
  uint8_t start;       // screen column of the first cell
  uint8_t max_length;  // width in cells, and the longest text
  FieldChars chars;
  String text;
  uint8_t pos = 1;  // 1-based position in the text that the cursor stands on

  // The first max_length characters, padded with blanks, in CurrentAttr; kept within the
  // row. The cursor does not move.
  void Redraw() {
    uint8_t width = max_length;
    if (start > kScreenColumns) return;
    const uint8_t room = static_cast<uint8_t>(kScreenColumns + 1 - start);
    if (width > room) width = room;
    String shown = text;
    shown.CutTo(width);
    shown.Append(FillString(' ', static_cast<uint8_t>(width - shown.Length)));
    FastWrite(v.Kit, start, CursorRow(v.Kit), CurrentAttr(v), shown);
  }

  void CursorToStart() { MoveCursor(v.Kit, start, CursorRow(v.Kit)); }
  void CursorLeft() {
    MoveCursor(v.Kit, static_cast<uint8_t>(CursorColumn(v.Kit) - 1), CursorRow(v.Kit));
  }
  void CursorRight() {
    MoveCursor(v.Kit, static_cast<uint8_t>(CursorColumn(v.Kit) + 1), CursorRow(v.Kit));
  }

  void DeleteAtCursor() {
    if (pos <= text.Length) {
      for (uint8_t i = pos; i < text.Length; ++i) text.Chars[i - 1] = text.Chars[i];
      --text.Length;
    }
    Redraw();
  }

  void Type(uint8_t ch) {
    if (v.InsertMode) {
      if (text.Length >= max_length) return;  // a full field takes no more
      for (uint8_t i = text.Length; i >= pos; --i) text.Chars[i] = text.Chars[i - 1];
      text.Chars[pos - 1] = ch;
      ++text.Length;
    } else {
      if (pos > text.Length) text.Length = pos;
      text.Chars[pos - 1] = ch;
    }
    if (pos < max_length) {
      ++pos;
      CursorRight();
    }
    Redraw();
  }

  void HandlePlainKey(uint8_t code, const String& initial) {
    if (IsFieldChar(code, chars)) {
      Type(code);
    } else if (code == kBackspaceKey) {
      if (pos > 1) {
        --pos;
        CursorLeft();
        DeleteAtCursor();
      }
    } else if (code == kEscKey) {
      text = initial;  // the screen keeps the edited text until the caller redraws it
    }
  }

  void HandleExtendedKey(uint8_t code) {
    switch (code) {
      case kLeftKey:
        if (pos > 1) {
          --pos;
          CursorLeft();
          Redraw();
        }
        break;
      case kRightKey:
        if (pos < max_length && pos <= text.Length) {
          ++pos;
          CursorRight();
          Redraw();
        }
        break;
      case kDelKey:
        DeleteAtCursor();
        break;
      case kHomeKey:
        CursorToStart();
        pos = 1;
        Redraw();
        break;
      case kEndKey:
        // After the text, or on its last character when the field is full.
        pos = text.Length < max_length ? static_cast<uint8_t>(text.Length + 1) : max_length;
        MoveCursor(v.Kit, static_cast<uint8_t>(start + pos - 1), CursorRow(v.Kit));
        Redraw();
        break;
      case kInsKey:
        v.InsertMode = !v.InsertMode;
        break;
      default:
        break;
    }
  }
};

}  // namespace

String EditField(Viewer& v, uint8_t column, uint8_t row, const String& initial, uint8_t max_length,
                 int16_t& accepted, FieldChars chars) {
  // Within the contract the width is 1..80; anything else is kept to it so that no
  // character lands outside the text or the row.
  if (max_length == 0) max_length = 1;
  if (max_length > kScreenColumns) max_length = kScreenColumns;

  const String initial_text = initial;
  CurrentAttr(v) = kFieldAttr;
  CursorOn(v.Kit);
  bool first_key = true;
  MoveCursor(v.Kit, column, row);
  Field field{v, CursorColumn(v.Kit), max_length, chars, initial_text};
  field.Redraw();
  field.pos =
      initial_text.Length < max_length ? static_cast<uint8_t>(initial_text.Length + 1) : max_length;
  MoveCursor(v.Kit, static_cast<uint8_t>(field.start + field.pos - 1), CursorRow(v.Kit));

  uint8_t code = 0;
  do {
    code = ReadKeyCode(v);
    const bool extended = v.ExtendedKey;
    // A printable first key replaces the proposed text instead of editing it.
    if (first_key && !extended && IsFieldChar(code, chars)) {
      field.text = String();
      field.CursorToStart();
      field.pos = 1;
      field.Redraw();
    }
    first_key = false;
    if (extended) {
      field.HandleExtendedKey(code);
    } else {
      field.HandlePlainKey(code, initial_text);
    }
  } while (code != kEnterKey && code != kEscKey);

  accepted = code == kEnterKey ? 1 : 0;
  CursorOff(v.Kit);
  CurrentAttr(v) = v.NormalAttr;
  return field.text;
}

}  // namespace selfdoc
