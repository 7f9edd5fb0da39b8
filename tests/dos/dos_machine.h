// The DOS test machine from the host's side: key scripts and captures in the key runner's
// formats, the same capture taken on the test PC, and DOSBox sessions that run DOS
// programs headless in a scratch folder mounted as drive C.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "capture_format.h"
#include "pc/test/test_pc.h"

namespace selfdoc::dosbox {

// One scripted key, as the BIOS keyboard buffer holds it.
struct ScriptKey {
  uint16_t key_word = 0;  // scan code high, character low
  bool is_break = false;
  bool no_wait_service = false;
  bool printer_offline = false;
  uint16_t after_polls = dos_capture::kOnlyWhenWaited;
};
ScriptKey Char(uint8_t ch);
ScriptKey Scan(uint8_t scan_code);  // a key without a character
ScriptKey Break();
// Not a key: from the script's start, the AT wait service answers as missing, and the
// program's waits take their real time.
ScriptKey NoWaitService();
// Not a key: the printer answers as switched off.
ScriptKey PrinterOffline();
bool HasPrinterOffline(const std::vector<ScriptKey>& keys);
// Typed characters, one key each.
std::vector<ScriptKey> Text(const std::string& text);

std::string EncodeScript(const std::vector<ScriptKey>& keys);
// Queues the script on a test PC, each key as the key runner hands it out.
void QueueScript(TestPc& pc, const std::vector<ScriptKey>& keys);

// What the program showed at one key read or timed wait.
struct Frame {
  uint8_t tag = 0;  // dos_capture::kTagKeyRead, kTagWait or kTagFinal
  uint16_t wait_ms = 0;
  uint8_t mode = 0, page = 0, column = 0, row = 0, cursor_start = 0, cursor_end = 0;
  uint8_t blink = dos_capture::kBlinkUnknown;
  std::string screen;  // 4000 bytes: character, attribute, cell after cell
  bool operator==(const Frame&) const = default;
};

// A video or mouse call: the registers before and after, and how many frames came before.
struct BiosCall {
  uint8_t number = 0;
  uint16_t in[4] = {}, out[4] = {};  // AX, BX, CX, DX
  size_t frame = 0;
};

struct Capture {
  std::vector<Frame> frames;
  std::vector<BiosCall> calls;
  bool calls_lost = false;
  std::string printer;
  bool script_ended = false;  // a key was asked for after the script's last
  bool printer_overflow = false;
  bool ended = false;
  uint8_t exit_type = 0, exit_code = 0;
  uint16_t lowest_stack = 0xFFFF;  // DOSBox's run only
};

// False, with `error` set, for a capture that breaks off or holds an unknown record.
bool ParseCapture(const std::string& bytes, Capture& capture, std::string& error);

// The test PC with the key runner's capture: a frame at every key request and wait.
class CapturingPc : public TestPc {
 public:
  explicit CapturingPc(Adapter adapter) : TestPc(adapter) {}
  Capture capture;
  Frame Snapshot(uint8_t tag, uint16_t ms) const;
  void CallInterrupt(uint8_t number, Registers& regs) override;

 protected:
  void KeyRequested() override;
  void Sleep(uint16_t ms) override;
};

// The readable difference between two captures ("" when they are the same), naming the
// first frame that differs and, within it, the rows that differ, or the first video or
// mouse call whose inputs differ or whose answer differs in a register that the call
// defines.
std::string DescribeDifference(const Capture& expected, const Capture& actual);
std::string RowText(const Frame& frame, int row);  // 1-based, characters only

// DOSBox's name for an adapter: hercules, cga, ega, vgaonly.
const char* MachineName(Adapter adapter);

// The dosbox program, or "" when it is not installed.
std::string DosBoxProgram();

// Runs the DOS commands in order in one DOSBox session, with `folder` as drive C: and
// the current directory. Returns false, with `error` set, when DOSBox fails or hangs.
bool RunDosBox(const std::string& folder, Adapter adapter, const std::vector<std::string>& commands,
               std::string& error);

// A fresh scratch folder under the system's temporary folder, removed by the destructor.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace selfdoc::dosbox
