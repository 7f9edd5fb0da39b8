// The reader's module for the web page: the exports the page calls. The page configures
// the PC, runs the program (again and again while it suspends and resumes), and reads
// the screen memory and the adapter's state when the program waits.
#include "app/run_viewer.h"
#include "commands/find.h"
#include "commands/menu_jump.h"
#include "common/cp437.h"
#include "pc/frontend/cell_style.h"
#include "pc/web/web_pc.h"
#include "programs/builtin_document.h"
#include "programs/web/text_view.h"

#define SELFDOC_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// Room for the frames a suspended program keeps while the page waits for the browser:
// the first two words say where the saved data goes and where its room ends.
struct SuspendData {
  uint32_t Next;
  uint32_t End;
  uint8_t Room[16384];
};
SuspendData suspend_data;

uint8_t command_tail[selfdoc::Machine::kCommandTailLength];

// The PC of this run: made at the first call of selfdoc_run, with the adapter the page
// chose. The page starts a new run with a new instance of the module.
selfdoc::WebPc* machine = nullptr;

// Whether the key loop waits for a command, and its viewer meanwhile: the page's wheel,
// swipes and taps become keys only then. It also keeps the run's viewer, whose line
// index the text view reads, and the latest match of Find, which it marks.
class CommandWait final : public selfdoc::KeyLoopWatcher {
 public:
  void AwaitingCommand(const selfdoc::Viewer& v) override {
    viewer_ = &v;
    run_ = &v;
    // A successful F or R moves the match's end; its length is that of the text searched.
    if (v.State.MatchEnd != match_end_) {
      match_end_ = v.State.MatchEnd;
      match_length_ = v.SearchText.Length;
      ++match_serial_;
    }
  }
  void CommandRead() override { viewer_ = nullptr; }
  const selfdoc::Viewer* Waiting() const { return viewer_; }
  const selfdoc::Viewer* Run() const { return run_; }
  uint16_t MatchEnd() const { return match_end_; }
  uint8_t MatchLength() const { return match_length_; }
  uint32_t MatchSerial() const { return match_serial_; }

 private:
  const selfdoc::Viewer* viewer_ = nullptr;
  const selfdoc::Viewer* run_ = nullptr;
  uint16_t match_end_ = 0;
  uint8_t match_length_ = 0;
  uint32_t match_serial_ = 0;
};
CommandWait command_wait;

uint8_t text_view[selfdoc::kTextViewRoom];

selfdoc::WebPc& MachineFor(selfdoc::Adapter adapter, uint16_t tail_length) {
  static selfdoc::WebPc pc(adapter);
  if (machine == nullptr) {
    pc.SetCommandTail(command_tail, tail_length);
    machine = &pc;
  }
  return pc;
}

}  // namespace

SELFDOC_EXPORT(selfdoc_suspend_data) SuspendData* SuspendDataAddress() {
  return &suspend_data;
}

SELFDOC_EXPORT(selfdoc_command_tail) uint8_t* CommandTailAddress() {
  return command_tail;
}

// Runs the program on adapter 0 MDA, 1 Hercules, 2 CGA, 3 EGA, 4 VGA with the first
// `tail_length` bytes of the command tail. Returns only while the program is suspended.
SELFDOC_EXPORT(selfdoc_run) void Run(uint32_t adapter, uint32_t tail_length) {
  const auto chosen =
      adapter <= 4 ? static_cast<selfdoc::Adapter>(adapter) : selfdoc::Adapter::kVga;
  const uint32_t room = sizeof command_tail;
  selfdoc::WebPc& pc =
      MachineFor(chosen, static_cast<uint16_t>(tail_length > room ? room : tail_length));
  selfdoc::StartProgram(pc, selfdoc::kBuiltInDocument, &command_wait);
}

// Whether the reader waits for a command key (not inside a prompt, a question or the
// help box).
SELFDOC_EXPORT(selfdoc_at_command) bool AtCommand() {
  return command_wait.Waiting() != nullptr;
}

// The digit of the menu entry shown at `column`, `row` (1-based) while the reader waits
// for a command, else 0.
SELFDOC_EXPORT(selfdoc_menu_digit) uint32_t MenuDigit(uint32_t column, uint32_t row) {
  const selfdoc::Viewer* v = command_wait.Waiting();
  if (v == nullptr || column > selfdoc::kScreenColumns || row > selfdoc::kScreenRows) return 0;
  return selfdoc::MenuDigitAt(*v, static_cast<uint8_t>(column), static_cast<uint8_t>(row));
}

// False when the keyboard buffer is full (the key is lost, as on a PC).
SELFDOC_EXPORT(selfdoc_push_key) bool PushKey(uint32_t key_word) {
  return machine != nullptr && machine->PushKey(static_cast<uint16_t>(key_word));
}

SELFDOC_EXPORT(selfdoc_push_break) void PushBreak() {
  if (machine != nullptr) machine->PushBreak();
}

SELFDOC_EXPORT(selfdoc_has_key) bool HasKey() {
  return machine != nullptr && machine->HasKey();
}

// The 4000 bytes of the visible page: character, attribute, 80 cells a row.
SELFDOC_EXPORT(selfdoc_screen) const uint8_t* Screen() {
  return machine->Video().ScreenBytes();
}

// Bits 0-7 the cursor's column, 8-15 its row (0-based), bit 16 the cursor shows, bit 17
// attribute bit 7 blinks, bit 18 a monochrome screen.
SELFDOC_EXPORT(selfdoc_display) uint32_t Display() {
  const selfdoc::VideoAdapter& video = machine->Video();
  return static_cast<uint32_t>(video.CursorColumn() - 1) |
         static_cast<uint32_t>(video.CursorRow() - 1) << 8 |
         static_cast<uint32_t>(video.CursorVisible()) << 16 |
         static_cast<uint32_t>(video.BlinkEnabled()) << 17 |
         static_cast<uint32_t>(selfdoc::IsMonochrome(video.adapter())) << 18;
}

// The cursor's first and last scan line, and the scan lines of a character cell: bits
// 0-7, 8-15, 16-23.
SELFDOC_EXPORT(selfdoc_cursor_shape) uint32_t CursorShape() {
  const selfdoc::VideoAdapter& video = machine->Video();
  return static_cast<uint32_t>(video.CursorStart() & 0x1F) |
         static_cast<uint32_t>(video.CursorEnd() & 0x1F) << 8 |
         static_cast<uint32_t>(video.CellHeight()) << 16;
}

// Whether the document has a title line, which row 1 then shows.
SELFDOC_EXPORT(selfdoc_titled) bool Titled() {
  const selfdoc::DocumentBlock& block = selfdoc::kBuiltInDocument;
  return block.DocLength() > 1 && selfdoc::IsTitleFlag(block.DocText[0]);
}

// The Unicode glyph the PC shows for a character code.
SELFDOC_EXPORT(selfdoc_glyph) uint32_t Glyph(uint32_t code) {
  return selfdoc::Cp437Glyph(static_cast<uint8_t>(code));
}

// How an attribute looks now: bits 0-3 the foreground colour, 4-7 the background, bit 8
// blinks, bit 9 underlined, bit 10 invisible.
SELFDOC_EXPORT(selfdoc_look) uint32_t Look(uint32_t attribute) {
  const selfdoc::VideoAdapter& video = machine->Video();
  const selfdoc::CellStyle style =
      selfdoc::StyleOf(static_cast<uint8_t>(attribute), selfdoc::IsMonochrome(video.adapter()),
                       video.BlinkEnabled());
  return static_cast<uint32_t>(style.Foreground) | static_cast<uint32_t>(style.Background) << 4 |
         static_cast<uint32_t>(style.Blink) << 8 | static_cast<uint32_t>(style.Underline) << 9 |
         static_cast<uint32_t>(style.Invisible) << 10;
}

// ---- The text view: the whole document as the page's text ---------------------------------

// Writes the text view (UTF-8 HTML) where selfdoc_text_view_bytes says and returns its
// length; 0 before the reader has read its document (or if it did not fit).
SELFDOC_EXPORT(selfdoc_text_view) uint32_t TextView() {
  const selfdoc::Viewer* v = command_wait.Run();
  if (v == nullptr) return 0;
  const selfdoc::TextViewMatch match =
      selfdoc::MatchAt(*v, command_wait.MatchEnd(), command_wait.MatchLength());
  return static_cast<uint32_t>(selfdoc::WriteTextView(*v, match, text_view, sizeof text_view));
}

SELFDOC_EXPORT(selfdoc_text_view_bytes) const uint8_t* TextViewBytes() {
  return text_view;
}

// Grows by one whenever Find finds a new match: the text view is written anew then.
SELFDOC_EXPORT(selfdoc_match_serial) uint32_t MatchSerial() {
  return command_wait.MatchSerial();
}

// The body line that the match lies in, 0 when there is none.
SELFDOC_EXPORT(selfdoc_match_line) uint32_t MatchLine() {
  const selfdoc::Viewer* v = command_wait.Run();
  return v != nullptr && command_wait.MatchEnd() != 0 ? v->State.MatchLine : 0;
}

// While the reader waits for a command: the body line on row 2 (bits 0-15) and the number
// of body lines (bits 16-31); 0 otherwise.
SELFDOC_EXPORT(selfdoc_position) uint32_t Position() {
  const selfdoc::Viewer* v = command_wait.Waiting();
  if (v == nullptr) return 0;
  const uint16_t last = v->State.LastShownLine;
  const uint16_t first = last > 22 ? static_cast<uint16_t>(last - 22) : 1;
  return static_cast<uint32_t>(first) | static_cast<uint32_t>(v->State.LineCount) << 16;
}

// The attributes of the run: bits 0-7 normal text, 8-15 highlighted text, 16-23 the
// match of Find; 0 before the reader has set them.
SELFDOC_EXPORT(selfdoc_attributes) uint32_t Attributes() {
  const selfdoc::Viewer* v = command_wait.Run();
  if (v == nullptr) return 0;
  return static_cast<uint32_t>(v->NormalAttr) | static_cast<uint32_t>(v->HighlightAttr) << 8 |
         static_cast<uint32_t>(selfdoc::MatchAttr(*v)) << 16;
}
