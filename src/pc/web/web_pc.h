// The PC in a web page: the emulated PC's memory with the chosen adapter's text screen
// and BIOS answers, a BIOS keyboard buffer that the page fills, the clock and the files
// of the page. Compiled freestanding into the page's module: no C++ runtime, no heap.
// Files written are offered as downloads; there is no printer, and nothing to read.
#pragma once

#include <cstdint>

#include "pc/emulated/video_adapter.h"
#include "pc/pc.h"

namespace selfdoc {

class WebPc final : public Pc, private VideoAdapter::Events {
 public:
  explicit WebPc(Adapter adapter);

  // Pc.
  uint8_t ReadByte(uint16_t segment, uint16_t offset) override;
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override;
  uint16_t ReadWord(uint16_t segment, uint16_t offset) override;
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) override;
  uint8_t InPort(uint16_t port) override { return video_.InPort(port); }
  void OutPort(uint16_t port, uint8_t value) override { video_.OutPort(port, value); }
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}
  void CallInterrupt(uint8_t number, Registers& regs) override;
  void WaitMilliseconds(uint16_t ms) override;
  String CommandTail() override { return command_tail_; }
  uint16_t FileOpenRead(const String& name, FileHandle& handle) override;
  uint16_t FileCreate(const String& name, FileHandle& handle) override;
  bool FileExists(const String& name) override;
  uint16_t FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                     uint16_t& written) override;
  uint16_t FileClose(FileHandle handle) override;
  bool FileIsDevice(FileHandle handle) override;
  [[noreturn]] void Exit(uint8_t code) override;

  // What the page reads and gives.
  const VideoAdapter& Video() const { return video_; }
  // Characters after the program name, as DOS holds them (at most 127).
  void SetCommandTail(const uint8_t* chars, uint16_t length);
  // A key word (scan code high, character low); false when the buffer is full.
  bool PushKey(uint16_t key_word);
  // Ctrl-Break: the BIOS flag and an empty key word.
  void PushBreak();
  bool HasKey() const { return key_count_ != 0; }

 private:
  static constexpr uint16_t kKeyBufferSize = 64;
  static constexpr FileHandle kFirstFileHandle = 5;

  void RingBell() override;
  void Scrolled(const ScrollEvent& event) override { (void)event; }
  void KeyboardBios(Registers& regs);
  uint16_t TakeKey();

  uint8_t memory_[VideoAdapter::kMemorySize] = {};
  VideoAdapter video_;
  uint16_t keys_[kKeyBufferSize] = {};
  uint16_t key_head_ = 0, key_count_ = 0;
  String command_tail_;
};

}  // namespace selfdoc
