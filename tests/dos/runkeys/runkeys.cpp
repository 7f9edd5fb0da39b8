// RUNKEYS.EXE, the DOS test machine's key runner:
//   RUNKEYS SCRIPT CAPTURE PROGRAM [ARGUMENTS]
// runs PROGRAM with ARGUMENTS and hands it the keys of SCRIPT through int 16h as the BIOS
// would, Ctrl-Break included. Into CAPTURE it writes a frame (screen, cursor, video mode)
// before each key read, at each timed wait and when the program has ended, each frame
// after the video and mouse calls made since the one before; then what the program
// printed and its exit code. Timed waits (int 15h function 86h) take no time unless the
// script asks for a BIOS without that service. The printer is ready (int 17h) unless the
// script switches it off; its
// bytes are taken from the program's writes to DOS's printer device, since the emulator's
// DOS keeps them from the BIOS. The file formats are in capture_format.h.
#include "../capture_format.h"
#include "hooks.h"
#include "pc/dos/dos_pc.h"
#include "pc/dos/interrupt.h"
#include "pc/dos/startup.h"

namespace selfdoc::runkeys {

namespace fmt = dos_capture;

namespace {

constexpr uint16_t kEscKeyWord = 0x011B;
constexpr uint16_t kPrinterBufferSize = 16384;
constexpr uint16_t kHookStackSize = 2048;
constexpr uint16_t kCallBufferSize = 8192;
constexpr uint8_t kPrinterReady = 0x90;    // not busy, selected
constexpr uint8_t kPrinterOffline = 0x08;  // busy, I/O error

struct ScriptEntry {
  uint16_t key_word;
  uint8_t kind;
  uint16_t after_polls;
};

class Runner {
 public:
  explicit Runner(uint16_t psp) : pc_(psp), psp_(psp) {}

  [[noreturn]] void Main();
  bool OnInterrupt(uint8_t slot, Registers& regs);

 private:
  [[noreturn]] void Fail(const char* message);
  bool LoadScript(const String& name);
  void Hook();
  void Unhook();
  uint8_t RunProgram(const String& program, const String& arguments, uint8_t& type);

  bool Keyboard(Registers& regs);
  bool Printer(Registers& regs);
  bool Dos(Registers& regs);
  bool Watch(uint8_t slot, Registers& regs);
  void FlushCalls();
  uint8_t BlinkState();
  void NoteStack(uint8_t number);
  void Print(uint8_t byte);
  bool Wait(Registers& regs);
  void Release(const ScriptEntry& entry);
  void WriteFrame(uint8_t tag, const uint8_t* extra, uint16_t extra_count);
  void WriteCapture(const uint8_t* bytes, uint16_t count);
  void WriteEnd(uint8_t type, uint8_t code);

  DosPc pc_;
  uint16_t psp_;
  FileHandle capture_ = 0;
  bool capture_failed_ = false;
  bool no_wait_service_ = false;
  bool printer_offline_ = false;
  ScriptEntry script_[fmt::kMaxScriptEntries] = {};
  uint16_t script_count_ = 0, next_ = 0;
  // A key that has arrived but not been read, as in the BIOS buffer.
  bool buffered_ = false;
  uint16_t buffered_key_ = 0;
  uint32_t polls_since_release_ = 0;
  uint8_t printer_[kPrinterBufferSize] = {};
  uint16_t printed_ = 0;
  bool printer_overflow_ = false;
  uint32_t previous_[kHookCount] = {};
  uint8_t frame_[fmt::kFrameBytes + 3] = {};
  // The video and mouse calls since the last frame, written out before the next one (or
  // when the buffer fills while DOS is not busy: a call made from inside DOS cannot call
  // DOS to write).
  uint8_t calls_[kCallBufferSize] = {};
  uint16_t call_bytes_ = 0;
  bool calls_lost_ = false;
  uint16_t in_dos_segment_ = 0, in_dos_offset_ = 0;
  bool vga_ = false;
  // The program's stack segment, known from its first key read, and the lowest offset its
  // stack reached at any hooked call.
  uint16_t program_stack_ = 0, lowest_stack_ = 0xFFFF;
};

// The runner the stubs reach; set once in Main.
Runner* g_runner = nullptr;
uint8_t g_hook_stack[kHookStackSize];

void WriteText(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  Registers regs;
  regs.AX = 0x4000;
  regs.BX = 2;  // standard error
  regs.CX = length;
  regs.DS = DataSegment();
  regs.DX = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(text));
  DosInterrupt(kDosInt, regs);
}

uint16_t CurrentPsp() {
  Registers regs;
  regs.AX = 0x6200;
  DosInterrupt(kDosInt, regs);
  return regs.BX;
}

void SetPsp(uint16_t psp) {
  Registers regs;
  regs.AX = 0x5000;
  regs.BX = psp;
  DosInterrupt(kDosInt, regs);
}

// The command tail's words: script, capture and program, and the rest as the program's
// own tail (with its leading blank, as DOS keeps it).
void SplitTail(const String& tail, String words[3], String& rest) {
  uint8_t i = 0;
  for (uint8_t w = 0; w < 3; ++w) {
    while (i < tail.Length && tail.Chars[i] <= ' ') ++i;
    while (i < tail.Length && tail.Chars[i] > ' ') words[w].Append(tail.Chars[i++]);
  }
  while (i < tail.Length) rest.Append(tail.Chars[i++]);
}

}  // namespace

void Runner::Fail(const char* message) {
  WriteText("RUNKEYS: ");
  WriteText(message);
  WriteText("\r\n");
  pc_.Exit(1);
}

void Runner::Main() {
  g_runner = this;
  String words[3], arguments;
  SplitTail(pc_.CommandTail(), words, arguments);
  if (words[2].Empty()) Fail("usage: RUNKEYS SCRIPT CAPTURE PROGRAM [ARGUMENTS]");
  if (!LoadScript(words[0])) Fail("cannot read the key script");
  if (pc_.FileCreate(words[1], capture_) != 0) Fail("cannot create the capture file");
  Registers in_dos;
  in_dos.AX = 0x3400;
  DosInterrupt(kDosInt, in_dos);
  in_dos_segment_ = in_dos.ES;
  in_dos_offset_ = in_dos.BX;
  Registers display;
  display.AX = 0x1A00;  // display combination: 7 and 8 are the VGA's
  DosInterrupt(kVideoInt, display);
  vga_ = display.AL() == 0x1A && (display.BL() == 7 || display.BL() == 8);
  Hook();
  uint8_t type = 0;
  const uint8_t code = RunProgram(words[2], arguments, type);
  Unhook();
  WriteFrame(fmt::kTagFinal, nullptr, 0);
  WriteEnd(type, code);
  pc_.FileClose(capture_);
  pc_.Exit(capture_failed_ ? 2 : 0);
}

bool Runner::LoadScript(const String& name) {
  FileHandle file;
  if (pc_.FileOpenRead(name, file) != 0) return false;
  uint8_t entry[fmt::kScriptEntrySize];
  for (;;) {
    Registers regs;
    regs.AX = 0x3F00;
    regs.BX = file;
    regs.CX = fmt::kScriptEntrySize;
    regs.DS = DataSegment();
    regs.DX = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(entry));
    DosInterrupt(kDosInt, regs);
    if ((regs.Flags & kCarryFlag) != 0) return false;
    if (regs.AX == 0) break;
    if (regs.AX != fmt::kScriptEntrySize || script_count_ == fmt::kMaxScriptEntries) return false;
    if (entry[2] == fmt::kKindNoWaitService) {
      no_wait_service_ = true;
      continue;
    }
    if (entry[2] == fmt::kKindPrinterOffline) {
      printer_offline_ = true;
      continue;
    }
    script_[script_count_++] = {static_cast<uint16_t>(entry[0] | (entry[1] << 8)), entry[2],
                                static_cast<uint16_t>(entry[4] | (entry[5] << 8))};
  }
  pc_.FileClose(file);
  return true;
}

void Runner::Hook() {
  SetHookContext(DataSegment(),
                 static_cast<uint16_t>(reinterpret_cast<uintptr_t>(g_hook_stack + kHookStackSize)));
  for (uint8_t i = 0; i < kHookCount; ++i) {
    previous_[i] = InterruptVector(kHookedInts[i]);
    SetPreviousHandler(i, previous_[i]);
    SetInterruptVector(kHookedInts[i], CodeSegment(), HookEntry(i));
  }
}

void Runner::Unhook() {
  for (uint8_t i = 0; i < kHookCount; ++i) {
    SetInterruptVector(kHookedInts[i], static_cast<uint16_t>(previous_[i] >> 16),
                       static_cast<uint16_t>(previous_[i] & 0xFFFF));
  }
}

uint8_t Runner::RunProgram(const String& program, const String& arguments, uint8_t& type) {
  static_assert(sizeof(ExecBlock) == 14);
  char name[80];
  uint8_t n = program.Length < 79 ? program.Length : 79;
  for (uint8_t i = 0; i < n; ++i) name[i] = static_cast<char>(program.Chars[i]);
  name[n] = '\0';
  uint8_t tail[128] = {};
  const uint8_t length = arguments.Length < 126 ? arguments.Length : 126;
  tail[0] = length;
  for (uint8_t i = 0; i < length; ++i) tail[1 + i] = arguments.Chars[i];
  tail[1 + length] = 13;
  uint8_t blank_fcb[37] = {};
  const uint16_t ds = DataSegment();
  const auto offset = [](const void* p) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
  };
  ExecBlock block{0, offset(tail), ds, offset(blank_fcb), ds, offset(blank_fcb), ds};
  const uint16_t error = Exec(name, &block);
  if (error != 0) {
    Unhook();
    Fail("cannot start the program");
  }
  Registers regs;
  regs.AX = 0x4D00;
  DosInterrupt(kDosInt, regs);
  type = regs.AH();
  return regs.AL();
}

// ---- The hooks --------------------------------------------------------------------------

bool Runner::OnInterrupt(uint8_t slot, Registers& regs) {
  NoteStack(kHookedInts[slot]);
  switch (kHookedInts[slot]) {
    case 0x10:
    case 0x33:
      return Watch(slot, regs);
    case 0x15:
      return Wait(regs);
    case 0x16:
      return Keyboard(regs);
    case 0x17:
      return Printer(regs);
    case 0x21:
      return Dos(regs);
    default:
      return false;
  }
}

// A key reaches the buffer as the BIOS puts it there; Ctrl-Break sets the break flag,
// calls int 1Bh and leaves the key word 0.
void Runner::Release(const ScriptEntry& entry) {
  polls_since_release_ = 0;
  buffered_ = true;
  buffered_key_ = entry.key_word;
  if (entry.kind == fmt::kKindBreak) {
    buffered_key_ = 0;
    const uint8_t flag = pc_.ReadByte(kBiosDataSegment, kBreakFlagOffset);
    pc_.WriteByte(kBiosDataSegment, kBreakFlagOffset, static_cast<uint8_t>(flag | 0x80));
    asm volatile("int $0x1B" : : : "memory");
  }
}

bool Runner::Keyboard(Registers& regs) {
  const uint8_t function = regs.AH();
  if (function == 0x00 || function == 0x10) {
    WriteFrame(fmt::kTagKeyRead, nullptr, 0);
    if (!buffered_) {
      if (next_ < script_count_) {
        Release(script_[next_++]);
      } else {
        const uint8_t tag = fmt::kTagScriptEnded;
        WriteCapture(&tag, 1);
        buffered_ = true;
        buffered_key_ = kEscKeyWord;
      }
    }
    buffered_ = false;
    regs.AX = buffered_key_;
    return true;
  }
  if (function == 0x01 || function == 0x11) {
    ++polls_since_release_;
    if (!buffered_ && next_ < script_count_) {
      const ScriptEntry& entry = script_[next_];
      if (entry.after_polls != fmt::kOnlyWhenWaited && polls_since_release_ > entry.after_polls) {
        ++next_;
        Release(entry);
      }
    }
    if (buffered_) {
      regs.Flags &= static_cast<uint16_t>(~Registers::kZeroFlag);
      regs.AX = buffered_key_;
    } else {
      regs.Flags |= Registers::kZeroFlag;
    }
    return true;
  }
  return false;
}

void Runner::Print(uint8_t byte) {
  if (printed_ < kPrinterBufferSize) {
    printer_[printed_++] = byte;
  } else {
    printer_overflow_ = true;
  }
}

// The printer port is always ready. Its bytes are taken where DOS's printer device gets
// them (below), since the emulator's DOS keeps them from the BIOS.
bool Runner::Printer(Registers& regs) {
  if (regs.DX != 0 || regs.AH() > 0x02) return false;
  regs.SetAH(printer_offline_ ? kPrinterOffline : kPrinterReady);
  return true;
}

// A write to a character device that is neither the console, nothing nor the clock is
// a write to a printer: its bytes are noted, and DOS carries out the write.
bool Runner::Dos(Registers& regs) {
  if (regs.AH() != 0x40 || regs.CX == 0) return false;
  Registers info;
  info.AX = 0x4400;
  info.BX = regs.BX;
  DosInterrupt(kDosInt, info);
  constexpr uint16_t kDevice = 0x0080, kConsoleNullClock = 0x000F;
  if ((info.Flags & kCarryFlag) != 0 || (info.DX & kDevice) == 0 ||
      (info.DX & kConsoleNullClock) != 0) {
    return false;
  }
  for (uint16_t i = 0; i < regs.CX; ++i) {
    Print(pc_.ReadByte(regs.DS, static_cast<uint16_t>(regs.DX + i)));
  }
  return false;
}

bool Runner::Wait(Registers& regs) {
  if (regs.AH() != 0x86) return false;
  const uint32_t us = (static_cast<uint32_t>(regs.CX) << 16) | regs.DX;
  const uint16_t ms = static_cast<uint16_t>(us / 1000u);
  const uint8_t extra[2] = {static_cast<uint8_t>(ms & 0xFF), static_cast<uint8_t>(ms >> 8)};
  WriteFrame(fmt::kTagWait, extra, 2);
  if (no_wait_service_) {
    regs.Flags |= kCarryFlag;
  } else {
    regs.Flags &= static_cast<uint16_t>(~kCarryFlag);
  }
  return true;
}

// The program calls int 16h itself, never from inside DOS: its stack segment there is the
// program's own.
void Runner::NoteStack(uint8_t number) {
  uint16_t segment;
  const uint16_t offset = CallerStack(segment);
  if (program_stack_ == 0 && number == 0x16) program_stack_ = segment;
  if (segment == program_stack_ && offset < lowest_stack_) lowest_stack_ = offset;
}

// ---- The capture ------------------------------------------------------------------------

// Hands the call on and notes it with what it returned.
bool Runner::Watch(uint8_t slot, Registers& regs) {
  const Registers before = regs;
  DosFarCall(previous_[slot], regs);
  if (call_bytes_ + fmt::kCallRecordBytes > kCallBufferSize) {
    if (pc_.ReadByte(in_dos_segment_, in_dos_offset_) == 0) {
      FlushCalls();
    } else {
      calls_lost_ = true;
      return true;
    }
  }
  uint8_t* r = &calls_[call_bytes_];
  r[0] = fmt::kTagCall;
  r[1] = kHookedInts[slot];
  const uint16_t words[8] = {before.AX, before.BX, before.CX, before.DX,
                             regs.AX,   regs.BX,   regs.CX,   regs.DX};
  for (uint8_t i = 0; i < 8; ++i) {
    r[2 + 2 * i] = static_cast<uint8_t>(words[i] & 0xFF);
    r[3 + 2 * i] = static_cast<uint8_t>(words[i] >> 8);
  }
  call_bytes_ = static_cast<uint16_t>(call_bytes_ + fmt::kCallRecordBytes);
  return true;
}

void Runner::FlushCalls() {
  if (call_bytes_ > 0) WriteCapture(calls_, call_bytes_);
  call_bytes_ = 0;
  if (calls_lost_) {
    const uint8_t tag = fmt::kTagCallsLost;
    WriteCapture(&tag, 1);
    calls_lost_ = false;
  }
}

// The VGA's attribute controller tells the blink bit of its mode register (index 10h,
// bit 3). The status read sets the controller's flip-flop to take an index; the index
// keeps bit 5 set, which leaves the screen on.
uint8_t Runner::BlinkState() {
  if (!vga_) return fmt::kBlinkUnknown;
  constexpr uint16_t kStatus = 0x3DA, kIndex = 0x3C0, kData = 0x3C1;
  pc_.InPort(kStatus);
  pc_.OutPort(kIndex, 0x30);
  const uint8_t mode = pc_.InPort(kData);
  pc_.InPort(kStatus);
  return (mode & 0x08) != 0 ? 1 : 0;
}

void Runner::WriteFrame(uint8_t tag, const uint8_t* extra, uint16_t extra_count) {
  FlushCalls();
  Registers regs;
  regs.SetAH(0x0F);
  DosInterrupt(kVideoInt, regs);
  const uint8_t mode = regs.AL(), page = regs.BH();
  regs = Registers();
  regs.SetAH(0x03);
  regs.SetBH(page);
  DosInterrupt(kVideoInt, regs);
  uint16_t n = 0;
  frame_[n++] = tag;
  for (uint16_t i = 0; i < extra_count; ++i) frame_[n++] = extra[i];
  const uint8_t header[fmt::kFrameHeader] = {mode,      page,      regs.DL(),   regs.DH(),
                                             regs.CH(), regs.CL(), BlinkState()};
  for (uint8_t b : header) frame_[n++] = b;
  const uint16_t segment = mode == 7 ? 0xB000 : 0xB800;
  const uint16_t base = static_cast<uint16_t>(page * 0x1000u);
  for (uint16_t i = 0; i < fmt::kScreenBytes; ++i) {
    frame_[n++] = pc_.ReadByte(segment, static_cast<uint16_t>(base + i));
  }
  WriteCapture(frame_, n);
}

// The capture's handle belongs to the runner's prefix: the write runs with it current.
void Runner::WriteCapture(const uint8_t* bytes, uint16_t count) {
  const uint16_t program_psp = CurrentPsp();
  SetPsp(psp_);
  uint16_t written = 0;
  if (pc_.FileWrite(capture_, bytes, count, written) != 0 || written != count) {
    capture_failed_ = true;
  }
  SetPsp(program_psp);
}

void Runner::WriteEnd(uint8_t type, uint8_t code) {
  uint8_t header[3] = {fmt::kTagPrinter, static_cast<uint8_t>(printed_ & 0xFF),
                       static_cast<uint8_t>(printed_ >> 8)};
  WriteCapture(header, 3);
  if (printed_ > 0) WriteCapture(printer_, printed_);
  if (printer_overflow_) {
    const uint8_t tag = fmt::kTagPrinterOverflow;
    WriteCapture(&tag, 1);
  }
  const uint8_t stack[3] = {fmt::kTagStack, static_cast<uint8_t>(lowest_stack_ & 0xFF),
                            static_cast<uint8_t>(lowest_stack_ >> 8)};
  WriteCapture(stack, 3);
  const uint8_t end[3] = {fmt::kTagExit, type, code};
  WriteCapture(end, 3);
}

}  // namespace selfdoc::runkeys

extern "C" bool OnHook(uint16_t slot, selfdoc::Registers* regs) {
  return selfdoc::runkeys::g_runner->OnInterrupt(static_cast<uint8_t>(slot), *regs);
}

extern "C" void DosMain(uint16_t psp_segment) {
  // Lives on the stack: the runner's data are zeroed by the entry code, not constructed.
  static_assert(sizeof(selfdoc::runkeys::Runner) < 44 * 1024, "the stack is 48 KB");
  selfdoc::runkeys::Runner runner(psp_segment);
  runner.Main();
}
