/*
 * Turns key scripts into the runner's byte format, reads its captures back, and takes the same
 * kind of capture on the test PC so that the two can be compared. One list of keys feeds both
 * sides: EncodeScript writes it for DOSBox, QueueScript hands it to a TestPc. RunDosBox then
 * leaves capture files in its folder, which ReadFile and ParseCapture turn into a Capture, while
 * CapturingPc fills its own Capture as the program runs. DescribeDifference takes the test PC's
 * capture first and DOSBox's second, and an empty answer means that it found no difference.
 */
#include "dos_machine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace selfdoc::dosbox {

namespace fmt = dos_capture;

// The scan code byte stays zero, so a typed character is known by its low byte alone: Char(13)
// gives the key word 000Dh.
ScriptKey Char(uint8_t ch) {
  return {ch, false, false, false, fmt::kOnlyWhenWaited};
}

// The scan code goes into the high byte and the character byte stays zero: Scan(0x50) gives the
// key word 5000h.
ScriptKey Scan(uint8_t scan_code) {
  return {static_cast<uint16_t>(scan_code << 8), false, false, false, fmt::kOnlyWhenWaited};
}

ScriptKey Break() {
  return {0, true, false, false, fmt::kOnlyWhenWaited};
}

ScriptKey NoWaitService() {
  return {0, false, true, false, fmt::kOnlyWhenWaited};
}

ScriptKey PrinterOffline() {
  return {0, false, false, true, fmt::kOnlyWhenWaited};
}

// QueueScript drops the printer entry, so whoever sets up the test PC's printer asks here whether
// it has to answer as switched off.
bool HasPrinterOffline(const std::vector<ScriptKey>& keys) {
  for (const ScriptKey& k : keys) {
    if (k.printer_offline) return true;
  }
  return false;
}

std::vector<ScriptKey> Text(const std::string& text) {
  std::vector<ScriptKey> keys;
  for (unsigned char c : text) keys.push_back(Char(c));
  return keys;
}

// Each entry becomes exactly six bytes, low byte first in both words. Char('A') gives 41 00 00 00
// FF FF; with after_polls set to 300 (012Ch) the last two bytes are 2C 01.
std::string EncodeScript(const std::vector<ScriptKey>& keys) {
  std::string bytes;
  for (const ScriptKey& k : keys) {
    bytes.push_back(static_cast<char>(k.key_word & 0xFF));
    bytes.push_back(static_cast<char>(k.key_word >> 8));
    // An entry has one kind only. If several flags were set, the printer entry would win over the
    // wait service entry, and that over the break.
    bytes.push_back(static_cast<char>(k.printer_offline   ? fmt::kKindPrinterOffline
                                      : k.no_wait_service ? fmt::kKindNoWaitService
                                      : k.is_break        ? fmt::kKindBreak
                                                          : fmt::kKindKey));
    bytes.push_back(0);
    bytes.push_back(static_cast<char>(k.after_polls & 0xFF));
    bytes.push_back(static_cast<char>(k.after_polls >> 8));
  }
  return bytes;
}

void QueueScript(TestPc& pc, const std::vector<ScriptKey>& keys) {
  for (const ScriptKey& k : keys) {
    // The test PC's clock is virtual either way; its printer is the caller's.
    if (k.no_wait_service || k.printer_offline) continue;
    // A poll count sends the key word through PressAfterPolls; keys without one are queued to
    // arrive when the program waits for them.
    if (k.after_polls != fmt::kOnlyWhenWaited) {
      pc.PressAfterPolls(k.after_polls, k.key_word);
    } else if (k.is_break) {
      pc.PressBreak();
    } else {
      pc.PressChar(static_cast<uint8_t>(k.key_word & 0xFF), static_cast<uint8_t>(k.key_word >> 8));
    }
  }
}

// ---- Captures ---------------------------------------------------------------------------

bool ParseCapture(const std::string& bytes, Capture& capture, std::string& error) {
  // Results of an earlier parse must not mix with this one. After a failure the capture still
  // holds the records read before the bad one.
  capture = Capture();
  size_t i = 0;
  // Checks that n more bytes are there before any are taken. byte() and word() do not check for
  // themselves, so each record calls this first for its whole fixed part.
  auto need = [&](size_t n) {
    if (i + n <= bytes.size()) return true;
    error = "the capture breaks off at byte " + std::to_string(i);
    return false;
  };
  auto byte = [&]() { return static_cast<uint8_t>(bytes[i++]); };
  auto word = [&]() {
    // The low byte is read in a statement of its own because C++ does not fix the order in which
    // the two operands of | are evaluated, and each byte() moves i on.
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  };
  while (i < bytes.size()) {
    const uint8_t tag = byte();
    switch (tag) {
      case fmt::kTagKeyRead:
      case fmt::kTagWait:
      case fmt::kTagFinal: {
        Frame f;
        f.tag = tag;
        // Only a wait record has the two bytes of milliseconds between its tag and the frame; for
        // the other two wait_ms stays 0.
        if (tag == fmt::kTagWait) {
          if (!need(2)) return false;
          f.wait_ms = word();
        }
        if (!need(fmt::kFrameBytes)) return false;
        f.mode = byte();
        f.page = byte();
        f.column = byte();
        f.row = byte();
        f.cursor_start = byte();
        f.cursor_end = byte();
        f.blink = byte();
        f.screen = bytes.substr(i, fmt::kScreenBytes);
        i += fmt::kScreenBytes;
        capture.frames.push_back(f);
        break;
      }
      case fmt::kTagCall: {
        // The tag is already taken, so 17 of the 18 bytes remain: the interrupt number and two
        // sets of four words.
        if (!need(fmt::kCallRecordBytes - 1)) return false;
        BiosCall call;
        call.number = byte();
        for (uint16_t& w : call.in) w = word();
        for (uint16_t& w : call.out) w = word();
        // The record holds no frame number. Its place in the stream gives it: the count of frames
        // parsed so far, which CapturingPc also stores for its calls.
        call.frame = capture.frames.size();
        capture.calls.push_back(call);
        break;
      }
      case fmt::kTagCallsLost:
        capture.calls_lost = true;
        break;
      case fmt::kTagScriptEnded:
        capture.script_ended = true;
        break;
      case fmt::kTagPrinter: {
        // Two checks are needed, as the number of data bytes is known only once the count has been
        // read. A count of 0 is valid and adds nothing.
        if (!need(2)) return false;
        const uint16_t count = word();
        if (!need(count)) return false;
        capture.printer += bytes.substr(i, count);
        i += count;
        break;
      }
      case fmt::kTagPrinterOverflow:
        capture.printer_overflow = true;
        break;
      case fmt::kTagStack:
        if (!need(2)) return false;
        capture.lowest_stack = word();
        break;
      case fmt::kTagExit:
        if (!need(2)) return false;
        capture.ended = true;
        capture.exit_type = byte();
        capture.exit_code = byte();
        break;
      default:
        // The tag has been consumed, so i - 1 is its own position. Parsing stops here because the
        // length of an unknown record cannot be known, and so neither can the start of the next.
        error = "unknown record " + std::to_string(tag) + " at byte " + std::to_string(i - 1);
        return false;
    }
  }
  return true;
}

// Builds a frame with the same fields that ParseCapture reads, since frames are compared member by
// member. The page is always given as 0.
Frame CapturingPc::Snapshot(uint8_t tag, uint16_t ms) const {
  Frame f;
  f.tag = tag;
  f.wait_ms = ms;
  f.mode = VideoMode();
  f.page = 0;
  // The test PC counts columns and rows from 1, the capture from 0: the top left corner, 1 and 1,
  // is stored as 0 and 0.
  f.column = static_cast<uint8_t>(CursorColumn() - 1);
  f.row = static_cast<uint8_t>(CursorRow() - 1);
  f.cursor_start = CursorStart();
  f.cursor_end = CursorEnd();
  // Only the VGA reports a blink state in the runner's captures. Giving a known state for another
  // adapter here would make every frame differ.
  f.blink = adapter() == Adapter::kVga ? (BlinkEnabled() ? 1 : 0) : fmt::kBlinkUnknown;
  f.screen.assign(reinterpret_cast<const char*>(ScreenBytes()), fmt::kScreenBytes);
  return f;
}

// Records video and mouse calls and passes every other interrupt straight on, without a record.
void CapturingPc::CallInterrupt(uint8_t number, Registers& regs) {
  if (number != kVideoInt && number != kMouseInt) {
    TestPc::CallInterrupt(number, regs);
    return;
  }
  BiosCall call;
  call.number = number;
  call.frame = capture.frames.size();
  // The call writes its answers into regs, so the values the program loaded are copied first.
  const Registers before = regs;
  TestPc::CallInterrupt(number, regs);
  const uint16_t in[4] = {before.AX, before.BX, before.CX, before.DX};
  const uint16_t out[4] = {regs.AX, regs.BX, regs.CX, regs.DX};
  std::copy(in, in + 4, call.in);
  std::copy(out, out + 4, call.out);
  capture.calls.push_back(call);
}

void CapturingPc::KeyRequested() {
  capture.frames.push_back(Snapshot(fmt::kTagKeyRead, 0));
}

void CapturingPc::Sleep(uint16_t ms) {
  // The frame is taken before the wait, so it shows what stays on the screen during it.
  capture.frames.push_back(Snapshot(fmt::kTagWait, ms));
  TestPc::Sleep(ms);
}

std::string RowText(const Frame& frame, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    // A cell takes two bytes, the character and then its attribute. Row 25, column index 79 gives
    // (24 * 80 + 79) * 2 = 3998; Attributes adds 1 and reads the last byte, 3999.
    text.push_back(frame.screen[static_cast<size_t>(((row - 1) * 80 + column) * 2)]);
  }
  return text;
}

namespace {

std::string Hex(uint8_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[value >> 4], kDigits[value & 15]};
}

std::string Attributes(const Frame& frame, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text += Hex(
        static_cast<uint8_t>(frame.screen[static_cast<size_t>(((row - 1) * 80 + column) * 2 + 1)]));
  }
  return text;
}

std::string DescribeFrame(const Frame& f) {
  std::ostringstream s;
  s << (f.tag == fmt::kTagWait    ? "wait of " + std::to_string(f.wait_ms) + " ms"
        : f.tag == fmt::kTagFinal ? std::string("the screen left at the end")
                                  : std::string("key read"))
    << ", mode " << int(f.mode) << ", page " << int(f.page) << ", cursor at column "
    << int(f.column) + 1 << " row " << int(f.row) + 1 << ", shape " << int(f.cursor_start) << "-"
    << int(f.cursor_end)
    << (f.blink == fmt::kBlinkUnknown ? ""
        : f.blink                     ? ", bit 7 blinks"
                                      : ", bit 7 brightens");
  return s.str();
}

std::string DescribeFrameDifference(const Frame& e, const Frame& a) {
  std::ostringstream s;
  s << "  test PC: " << DescribeFrame(e) << "\n  DOSBox:  " << DescribeFrame(a) << "\n";
  for (int row = 1; row <= 25; ++row) {
    const size_t at = static_cast<size_t>((row - 1) * 160);
    // A row is 160 bytes, characters and attributes together. When only the cursor, mode or
    // another header field differs, no row is listed and the two description lines show the
    // difference.
    if (e.screen.compare(at, 160, a.screen, at, 160) == 0) continue;
    s << "  row " << row << " test PC: |" << RowText(e, row) << "|\n"
      << "  row " << row << " DOSBox:  |" << RowText(a, row) << "|\n";
    // The characters look the same, so the difference must be in the attributes; they are printed
    // as two hex digits a cell.
    if (RowText(e, row) == RowText(a, row)) {
      s << "  attributes test PC: " << Attributes(e, row) << "\n"
        << "  attributes DOSBox:  " << Attributes(a, row) << "\n";
    }
  }
  return s.str();
}

// The bits of AX, BX, CX and DX that a call answers with; the rest is the BIOS's own.
struct OutputMask {
  uint16_t ax, bx, cx, dx;
};

// Chooses by the inputs which answer bits take part in the comparison. For a function not listed
// the mask is zero, so only its inputs, number and place among the frames are compared.
OutputMask DefinedOutputs(const BiosCall& call) {
  const uint8_t ah = static_cast<uint8_t>(call.in[0] >> 8);
  const uint8_t bl = static_cast<uint8_t>(call.in[1] & 0xFF);
  // The mouse reset's status; the number of buttons is the attached mouse's own.
  if (call.number == kMouseInt) return {0xFFFF, 0, 0, 0};
  switch (ah) {
    case 0x03:
      return {0, 0, 0xFFFF, 0xFFFF};  // cursor shape and position
    case 0x08:
      return {0xFFFF, 0, 0, 0};  // character and attribute
    case 0x0F:
      // The mask FF00h keeps BH, the page, and leaves out BL, which this function does not set.
      return {0xFFFF, 0xFF00, 0, 0};  // mode, columns, page
    case 0x12:
      if (bl == 0x10) return {0, 0xFFFF, 0xFFFF, 0};  // EGA information
      return {0x00FF, 0, 0, 0};                       // AL = 12h: supported
    case 0x1A:
    case 0x1C:
      return {0x00FF, 0, 0, 0};  // AL: supported
    default:
      return {0, 0, 0, 0};
  }
}

std::string Hex16(uint16_t value) {
  return Hex(static_cast<uint8_t>(value >> 8)) + Hex(static_cast<uint8_t>(value & 0xFF));
}

std::string Registers4(const uint16_t r[4]) {
  return "AX=" + Hex16(r[0]) + " BX=" + Hex16(r[1]) + " CX=" + Hex16(r[2]) + " DX=" + Hex16(r[3]);
}

// The first call that differs, or "".
std::string DescribeCallDifference(const Capture& e, const Capture& a) {
  const size_t common = std::min(e.calls.size(), a.calls.size());
  for (size_t i = 0; i < common; ++i) {
    const BiosCall &x = e.calls[i], &y = a.calls[i];
    // The mask comes from the test PC's call. If the other call had different inputs, the
    // comparison of inputs already fails, so one mask serves both.
    const OutputMask m = DefinedOutputs(x);
    const uint16_t mask[4] = {m.ax, m.bx, m.cx, m.dx};
    bool same = x.number == y.number && x.frame == y.frame;
    for (int r = 0; r < 4; ++r) {
      same = same && x.in[r] == y.in[r] && (x.out[r] & mask[r]) == (y.out[r] & mask[r]);
    }
    if (same) continue;
    std::ostringstream s;
    s << "call " << i + 1 << " (before frame " << x.frame + 1 << ") differs:\n"
      << "  test PC: int " << Hex(x.number) << "h " << Registers4(x.in) << " -> "
      << Registers4(x.out) << "\n"
      << "  DOSBox:  int " << Hex(y.number) << "h " << Registers4(y.in) << " -> "
      << Registers4(y.out) << " (before frame " << y.frame + 1 << ")\n";
    return s.str();
  }
  // Reached when all the calls that both sides have are equal: one side then made more of them.
  // Lost calls are reported only if the counts agree too.
  if (e.calls.size() != a.calls.size()) {
    return "the test PC made " + std::to_string(e.calls.size()) +
           " video and mouse calls, DOSBox " + std::to_string(a.calls.size()) + "\n";
  }
  return a.calls_lost ? "DOSBox's runner lost calls made while DOS was busy\n" : "";
}

}  // namespace

std::string DescribeDifference(const Capture& e, const Capture& a) {
  std::ostringstream s;
  // A call difference does not end the report: the first differing frame is added to it, which
  // shows what the call did to the screen.
  s << DescribeCallDifference(e, a);
  const size_t common = std::min(e.frames.size(), a.frames.size());
  for (size_t i = 0; i < common; ++i) {
    if (e.frames[i] == a.frames[i]) continue;
    s << "frame " << i + 1 << " of " << e.frames.size() << " differs:\n"
      << DescribeFrameDifference(e.frames[i], a.frames[i]);
    // Later frames usually differ as a result of the first, so the report ends here and leaves out
    // the printer and the exit code.
    return s.str();
  }
  if (e.frames.size() != a.frames.size()) {
    s << "the test PC took " << e.frames.size() << " frames, DOSBox " << a.frames.size() << "\n";
  }
  if (e.printer != a.printer) {
    s << "the printer got " << e.printer.size() << " bytes on the test PC, " << a.printer.size()
      << " on DOSBox";
    // Finds the first differing position, counted from 0. If one output is the beginning of the
    // other, this is the shorter one's length: "AB" against "ABC" gives 2.
    size_t at = 0;
    while (at < e.printer.size() && at < a.printer.size() && e.printer[at] == a.printer[at]) ++at;
    s << "; they differ from byte " << at << "\n";
  }
  if (e.ended != a.ended || e.exit_code != a.exit_code) {
    s << "exit code " << (e.ended ? std::to_string(e.exit_code) : "none") << " on the test PC, "
      << (a.ended ? std::to_string(a.exit_code) : "none") << " on DOSBox\n";
  }
  if (e.script_ended != a.script_ended) s << "only one of them asked for a key past the script\n";
  return s.str();
}

// ---- DOSBox -----------------------------------------------------------------------------

const char* MachineName(Adapter adapter) {
  // Two adapters share the Hercules machine. The return after the switch serves a value outside
  // the enumeration.
  switch (adapter) {
    case Adapter::kMda:
    case Adapter::kHercules:
      return "hercules";
    case Adapter::kCga:
      return "cga";
    case Adapter::kEga:
      return "ega";
    case Adapter::kVga:
      return "vgaonly";
  }
  return "vgaonly";
}

std::string DosBoxProgram() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/games"}) {
    const std::string path = std::string(dir) + "/dosbox";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

bool RunDosBox(const std::string& folder, Adapter adapter, const std::vector<std::string>& commands,
               std::string& error) {
  const std::string program = DosBoxProgram();
  if (program.empty()) {
    error = "dosbox is not installed (scripts/deps --tests installs it)";
    return false;
  }
  std::ostringstream conf;
  conf << "[sdl]\nfullscreen=false\noutput=surface\n"
       << "[dosbox]\nmachine=" << MachineName(adapter) << "\nmemsize=4\n"
       << "[cpu]\ncore=normal\ncycles=max\n"
       << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n"
       << "[sblaster]\nsbtype=none\n[gus]\ngus=false\n[midi]\nmpu401=none\n"
       << "[dos]\nkeyboardlayout=none\n[serial]\nserial1=disabled\nserial2=disabled\n"
       << "[autoexec]\nmount c \"" << folder << "\"\nc:\n";
  // The commands run from the [autoexec] section, after drive C: is mounted and made current. The
  // final exit closes DOSBox, without which the session would stay at its prompt until the time
  // limit.
  for (const std::string& command : commands) conf << command << "\n";
  conf << "exit\n";
  WriteFile(folder + "/DOSBOX.CNF", conf.str());
  // DOSBox keeps its own settings under HOME: the scratch folder, not the user's.
  const std::string line = "cd '" + folder + "' && HOME='" + folder +
                           "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 150 " + program +
                           " -conf DOSBOX.CNF -noconsole >DOSBOX.LOG 2>&1";
  // The dummy drivers let it run without a display or sound. timeout ends a session that hangs
  // after 150 seconds with exit code 124, which is also a nonzero status. Zero says nothing about
  // the DOS programs' own exit codes; those are in the captures.
  const int status = std::system(line.c_str());
  if (status != 0) {
    error = "dosbox failed (status " + std::to_string(status) + "); its output:\n" +
            ReadFile(folder + "/DOSBOX.LOG");
    return false;
  }
  return true;
}

// ---- Files ------------------------------------------------------------------------------

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-dos-XXXXXX").string();
  // mkdtemp replaces the six X characters in place and creates the folder, so it needs a writable
  // string, and the path is stored only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // With an error_code argument remove_all reports a failed removal there instead of throwing,
  // which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Tests only that the path exists; a folder counts too.
bool FileExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace selfdoc::dosbox
