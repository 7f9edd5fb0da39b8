// Stand-in for the shared machine until it is in the tree: memory, vectors, the keyboard
// buffer, the adapter, the printer's status and the DOS handles over a host of services.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/emulated/emulated_pc.h"
#include "pc/emulated/video_adapter.h"
#include "pc/pc.h"

namespace selfdoc {

using HostFile = int32_t;

// Machine passes on to these services what it does not do itself. The destructor is protected and
// not virtual, so no host can be deleted through this type, and since Machine keeps a plain
// reference, the host must outlive it.
class Host {
 public:
  virtual void WaitForKey() = 0;
  virtual void PollKeys() = 0;
  virtual void KeyRequested() {}
  virtual void Sleep(uint16_t ms) = 0;
  virtual void Bell() = 0;
  virtual void ScreenScrolled(const ScrollEvent& event) { (void)event; }
  virtual uint16_t Open(const String& name, HostFile& file) = 0;
  virtual uint16_t Create(const String& name, HostFile& file) = 0;
  virtual bool Exists(const String& name) = 0;
  virtual uint16_t Write(HostFile file, const uint8_t* bytes, uint16_t count,
                         uint16_t& written) = 0;
  virtual uint16_t Close(HostFile file) = 0;
  // Unless overridden, giving up a file is the same as closing it. An override takes over the
  // whole job, the release of the file included.
  virtual uint16_t Cancel(HostFile file) { return Close(file); }
  virtual bool IsDevice(HostFile file) {
    (void)file;
    return false;
  }
  virtual uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) = 0;
  // An implementation must not come back: Machine::Exit tells the compiler that nothing follows
  // this call, so a return would be undefined behaviour.
  [[noreturn]] virtual void EndProgram(uint8_t code) = 0;

 protected:
  ~Host() = default;
};

// The adapter's events are inherited privately, so callers of Machine cannot raise them; RingBell
// and Scrolled hand them straight to the host.
class Machine : public Pc, private VideoAdapter::Events {
 public:
  Machine(Adapter adapter, uint8_t* memory, Host& host);

  uint8_t ReadByte(uint16_t segment, uint16_t offset) override;
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) override;
  uint16_t ReadWord(uint16_t segment, uint16_t offset) override;
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) override;
  uint8_t InPort(uint16_t port) override { return video_.InPort(port); }
  void OutPort(uint16_t port, uint8_t value) override { video_.OutPort(port, value); }
  void DisableInterrupts() override {}
  void EnableInterrupts() override {}
  void CallInterrupt(uint8_t number, Registers& regs) override;
  void WaitMilliseconds(uint16_t ms) override { host_.Sleep(ms); }
  String CommandTail() override { return command_tail_; }
  uint16_t FileOpenRead(const String& name, FileHandle& handle) override;
  uint16_t FileCreate(const String& name, FileHandle& handle) override;
  bool FileExists(const String& name) override;
  uint16_t FileWrite(FileHandle handle, const uint8_t* bytes, uint16_t count,
                     uint16_t& written) override;
  uint16_t FileClose(FileHandle handle) override;
  uint16_t FileCancel(FileHandle handle) override;
  bool FileIsDevice(FileHandle handle) override;
  [[noreturn]] void Exit(uint8_t code) final {
    host_.EndProgram(code);
    __builtin_unreachable();
  }

  void SetCommandTail(const uint8_t* chars, uint16_t length);
  // The pointer is kept as it is and never deleted here, so the printer must live as long as the
  // machine may use it. It is null until set.
  void SetPrinter(PrinterPort* printer) { printer_ = printer; }
  void CloseAllFiles();
  bool PushKey(uint16_t key_word);
  void PushBreak();
  bool HasKey() const { return !keys_.empty(); }
  void ConsoleOutput(uint8_t ch) { video_.ConsoleOutput(ch); }
  const VideoAdapter& Video() const { return video_; }
  Adapter adapter() const { return video_.adapter(); }

 protected:
  // The defaulted destructor closes no host file, as an Entry holds only flags and a number. Being
  // protected, it also keeps a Machine from being destroyed except as the base of another class.
  ~Machine() = default;

 private:
  struct Entry {
    bool used = false, printer = false;
    HostFile file = -1;
  };
  void RingBell() final { host_.Bell(); }
  void Scrolled(const ScrollEvent& event) final { host_.ScreenScrolled(event); }
  uint16_t Add(Entry entry, FileHandle& handle);

  // Memory handed in by the creator: the destructor does not free it.
  uint8_t* memory_;
  Host& host_;
  VideoAdapter video_;
  std::vector<uint16_t> keys_;
  std::vector<Entry> files_;
  String command_tail_;
  PrinterPort* printer_ = nullptr;
};

}  // namespace selfdoc
