// The display adapter of the emulated PC: the text screen in the PC's memory, the video
// BIOS answering as the chosen adapter does, its status and mode control ports, and the
// cursor. Needs no C++ runtime, like the machine around it.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace selfdoc {

enum class Adapter { kMda, kHercules, kCga, kEga, kVga };

constexpr bool IsMonochrome(Adapter adapter) {
  return adapter == Adapter::kMda || adapter == Adapter::kHercules;
}

// The adapter "mda", "hercules", "cga", "ega" or "vga" names, in any case; false for
// any other name.
bool AdapterNamed(const char* name, Adapter& adapter);

// A BIOS scroll of a window (int 10h functions 6 and 7), told to the host so that a
// presenter can send a scroll instead of a repaint.
struct ScrollEvent {
  uint8_t Top, Left, Bottom, Right;  // 0-based, inclusive
  uint8_t Lines;                     // 0: the window was cleared
  bool Up;
};

class VideoAdapter {
 public:
  // What the adapter tells the machine around it.
  class Events {
   public:
    virtual void RingBell() = 0;
    virtual void Scrolled(const ScrollEvent& event) = 0;

   protected:
    ~Events() = default;
  };

  static constexpr uint32_t kMemorySize = 1u << 20;

  // `memory` is the PC's megabyte; the adapter starts in its text mode, cleared.
  VideoAdapter(Adapter adapter, uint8_t* memory, Events& events);

  // Int 10h.
  void Bios(Registers& regs);
  // The adapter's ports; 0xFF where nothing of the adapter answers.
  uint8_t InPort(uint16_t port);
  void OutPort(uint16_t port, uint8_t value);
  // One byte through the PC's console device, as the system writes standard output on
  // the screen: bell, backspace, tab, line end and wrap, the screen scrolled at the
  // bottom; every other byte shows as its glyph.
  void ConsoleOutput(uint8_t ch);

  Adapter adapter() const { return adapter_; }
  uint8_t VideoMode() const { return video_mode_; }
  uint16_t ScreenSegment() const { return video_mode_ == 7 ? 0xB000 : 0xB800; }
  // The 80 x 25 cells of the visible page, character then attribute.
  const uint8_t* ScreenBytes() const { return &memory_[ScreenAddress()]; }
  uint16_t Cell(uint8_t column, uint8_t row) const;            // 1-based
  uint8_t CursorColumn() const { return cursor_column_ + 1; }  // 1-based
  uint8_t CursorRow() const { return cursor_row_ + 1; }
  uint8_t CursorStart() const { return cursor_start_; }
  uint8_t CursorEnd() const { return cursor_end_; }
  // Scan lines of one character cell: 16 on VGA, 14 on EGA and the monochrome cards, 8
  // on CGA.
  uint8_t CellHeight() const;
  // The cursor shape draws something in the character cell.
  bool CursorVisible() const;
  // Attribute bit 7 means blink (true) or bright background (false).
  bool BlinkEnabled() const { return blink_enabled_; }

 private:
  uint32_t ScreenAddress() const { return video_mode_ == 7 ? 0xB0000 : 0xB8000; }
  uint8_t* Screen() { return &memory_[ScreenAddress()]; }
  void SetMode(uint8_t mode);
  void ScrollWindow(const Registers& regs, bool up);
  void Teletype(uint8_t ch);
  void LineFeed();
  void Information(Registers& regs);

  Adapter adapter_;
  uint8_t* memory_;
  Events& events_;
  uint8_t video_mode_ = 3;
  uint8_t cursor_column_ = 0, cursor_row_ = 0;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  bool blink_enabled_ = true;
  uint32_t status_reads_ = 0;
};

}  // namespace selfdoc
