// The fidelity test: the same key scripts on the test PC and on DOSBox, which stands for
// the real machine, with the same adapter. Every frame (the screen, cursor and video mode
// at each key read and timed wait, and the screen left at the end), every video and mouse
// call with the answer it got, the printer's bytes, the exported files and the exit code
// must be the same. DOSBox has no MDA: the monochrome machine is its Hercules card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/run_viewer.h"
#include "dos_machine.h"
#include "programs/test/harness.h"

namespace selfdoc::dosbox {
namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

// A document that uses every kind of byte: a title line that allows export, attribute
// codes, tabs, box drawing, menu entries to a line that exists and to one that does not,
// a line of exactly 80 columns, and a word to find on three pages.
std::string FidelityDocument() {
  const std::string em(1, static_cast<char>(kEmphasisOn)),
      em_off(1, static_cast<char>(kEmphasisOff));
  const std::string hidden(1, static_cast<char>(kHiddenMark));
  std::vector<std::string> lines = {
      "fFidelity of the DOS reader",
      " Menu: " + em + "1" + hidden + "40" + ". Line forty" + em_off + "   " + em + "2" + hidden +
          "999" + "." + em_off + " nowhere",
      "\tA tab\tand another",
      " \xC9\xCD\xCD\xCD\xBB \xB0\xB1\xB2\xDB \x03\x04 \x01\x02",
      " \x03underlined\x04, \x10italic\x11, " + em + "emphasised" + em_off + " and plain",
      std::string(80, '='),
  };
  for (int i = 6; i <= 70; ++i) {
    std::string line = " Line " + std::to_string(i) + ": ";
    if (i == 12 || i == 35 || i == 61) line += "a needle in the hay";
    if (i == 40)
      line += em + "Line forty" + em_off + ", the menu's target; " + em + "3" + hidden + "1" + "." +
              em_off + " back";
    lines.push_back(line);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r";
  return text;
}

struct Script {
  const char* name;  // also the DOS name of its files
  std::vector<std::string> args;
  std::vector<ScriptKey> keys;
  bool prints = false;           // the printer gets bytes
  bool built_in_manual = false;  // runs SELFDOC.EXE as built, not the fixture's reader
  uint8_t exit_code = 0;
  const char* shows = "";  // a text that some frame shows on row 25
};

std::vector<ScriptKey> Join(std::vector<std::vector<ScriptKey>> parts) {
  std::vector<ScriptKey> keys;
  for (auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

ScriptKey AfterPolls(ScriptKey key, uint16_t polls) {
  key.after_polls = polls;
  return key;
}

std::vector<Script> Scripts() {
  using namespace scan;
  const ScriptKey esc = Char(kEsc), enter = Char(kEnter);
  return {
      {"READING",
       {},
       {Scan(kDown), Scan(kDown), Char(' '), Scan(kUp), Scan(kPgDn), Scan(kPgDn), Scan(kPgUp),
        Scan(kEnd), Scan(kDown), Scan(kPgDn), Scan(kHome), Scan(kUp), Scan(kPgUp), Scan(kCtrlPgDn),
        Scan(kCtrlPgUp), Scan(kShiftF3), Scan(kHome), Scan(kLeft), esc}},
      {.name = "MENU",
       .args = {},
       .keys = {Char('2'), Char('5'), Char('1'), Char('3'), Char('1'), esc},
       .shows = "Invalid line number"},
      {.name = "FIND",
       .args = {},
       .keys = Join({{Char('f')},
                     Text("NEEDLE"),
                     {enter, Char('r'), Char('R'), Char('r'), Char('F'), esc, Char('f'), Scan(kEnd),
                      Char('x'), enter, esc}}),
       .shows = "NOT FOUND"},
      {"SCHEME", {"3"}, {Scan(kPgDn), Char('f'), Char('h'), esc, esc}},
      {"HEXSCHEME", {"$A"}, {Scan(kDown), esc}},
      {"REFUSED", {"19"}, {}},
      {"NEWFILE", {}, Join({{Char('p'), Char('f')}, Text("NEWFILE.TXT"), {enter, esc}})},
      {"OVERYES", {}, Join({{Char('p'), Char('F')}, Text("EXISTY.TXT"), {enter, Char('y'), esc}})},
      {"OVERNO", {}, Join({{Char('P'), Char('f')}, Text("EXISTN.TXT"), {enter, Char('n'), esc}})},
      // An export named after the printer device goes to the printer, as the device does:
      // it exists, so the Overwrite question comes first.
      {"EXPPRN", {}, Join({{Char('p'), Char('f')}, Text("PRN"), {enter, Char('y'), esc}}), true},
      {"EXPLPT", {}, Join({{Char('p'), Char('f')}, Text("lpt1"), {enter, Char('y'), esc}}), true},
      {"EXPLPTC", {}, Join({{Char('p'), Char('f')}, Text("LPT1:"), {enter, Char('y'), esc}}), true},
      {"PRINT",
       {},
       Join({{Char('p'), Char('p'), Char('2')},
             Text("0"),
             {enter, Char('y'), Char('y'), Char('Y'), Char('y'), Char('n'), esc}}),
       true},
      {.name = "NOPRINTR",
       .args = {},
       .keys = {PrinterOffline(), Char('p'), Char('p'), enter, Char('n'), esc},
       .shows = "PRINTER NOT READY"},
      {"PRINTESC", {}, {Char('p'), Char('p'), enter, Char('n'), AfterPolls(esc, 300), esc}, true},
      {.name = "BREAK", .args = {}, .keys = {Scan(kDown), Break()}, .exit_code = 255},
      {"EDITING",
       {},
       Join({{Char('f')},
             Text("abc"),
             {Scan(kLeft), Scan(kLeft), Scan(kIns), Char('X'), Scan(kHome), Scan(kDel), Scan(kEnd),
              Char(8), Scan(kRight), Char('z'), enter, Char('p'), Char('p'), Char('5'), enter,
              Char('x'), enter, esc, esc}})},
      // The keys the reader adds beside those of the DOS original: the key box, / and N for
      // Find and Repeat, Backspace back through the jumps, Q to leave.
      {"EXTRAS",
       {},
       Join({{Char('?'), Char(' '), Scan(kF1), esc, Char('1'), Char('3'), Char(8), Char(8),
              Char('/')},
             Text("hay"),
             {enter, Char('n'), Char('N'), Char('q')}})},
      // The pager keys move as the keys they stand for, g and G do nothing, and all are
      // letters in the Find field.
      {"PAGER",
       {},
       Join({{Char('G'), Char('b'), Char('k'), Char('j'), enter, Char('g'), Char('>'), Char(8),
              Char('<'), Char('J'), Char('f')},
             Text("kbG<"),
             {enter, esc}})},
      {"ESC", {}, {esc}},
      // The reader times its message by the BIOS tick count where the BIOS has no wait
      // service: the message takes its two seconds of DOSBox's time.
      {"TICKWAIT", {}, {NoWaitService(), Char('2'), esc}},
      {.name = "MANUAL",
       .args = {},
       .keys = {Char('8'), Scan(kPgDn), esc},
       .built_in_manual = true},
  };
}

// The files the export scripts find on the disk before they run.
const char* const kExistingFiles[] = {"EXISTY.TXT", "EXISTN.TXT"};
const char* const kExportedFiles[] = {"NEWFILE.TXT", "EXISTY.TXT", "EXISTN.TXT"};
constexpr char kExistingText[] = "An older file\r\n";
constexpr uint32_t kInterruptReserve = 2048;

// A difference between the two PCs that cannot be mended, because it is DOSBox's own: the
// cursor shape of the frames and of the BIOS's cursor answers is taken from the test PC
// before the comparison, and the reason is printed, so that nothing is skipped silently.
struct DosBoxLimit {
  Adapter adapter;
  const char* script;
  const char* reason;
};
std::vector<DosBoxLimit> DosBoxLimits() {
  return {
      {Adapter::kHercules, "REFUSED",
       "DOSBox's video BIOS gives mode 7 the colour cursor (scan lines 6-7) where the MDA and "
       "Hercules BIOS set 11-12; a refused colour number ends the reader before it sets a "
       "cursor shape, so the screen it leaves shows the machine's own"},
  };
}

// Applies the limits that hold for this script on this adapter.
void ApplyDosBoxLimits(Adapter adapter, const std::string& script, const Capture& expected,
                       Capture& actual) {
  for (const DosBoxLimit& limit : DosBoxLimits()) {
    if (limit.adapter != adapter || script != limit.script) continue;
    std::cout << "[ DOSBOX LIMIT ] " << script << " on " << MachineName(adapter) << ": "
              << limit.reason << "\n";
    for (size_t i = 0; i < actual.frames.size() && i < expected.frames.size(); ++i) {
      actual.frames[i].cursor_start = expected.frames[i].cursor_start;
      actual.frames[i].cursor_end = expected.frames[i].cursor_end;
    }
    for (size_t i = 0; i < actual.calls.size() && i < expected.calls.size(); ++i) {
      if (actual.calls[i].in[0] >> 8 == 0x03) actual.calls[i].out[2] = expected.calls[i].out[2];
    }
  }
}

// ---- The test PC side ---------------------------------------------------------------

struct TestPcRun {
  Capture capture;
  std::vector<std::string> exported;  // contents of kExportedFiles, "" when missing
};

TestPcRun RunOnTestPc(const DocumentBlock& block, Adapter adapter, const Script& script,
                      const ScratchFolder& disk) {
  MemoryPrinter printer;
  printer.ready = !HasPrinterOffline(script.keys);
  CapturingPc pc(adapter);
  pc.InstallMouseDriver();  // DOSBox always has its mouse driver loaded
  pc.SetPrinter(&printer);
  pc.SetArguments(script.args);
  QueueScript(pc, script.keys);
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(disk.path());
  try {
    StartProgram(pc, block);
  } catch (const ProcessEnded& end) {
    pc.capture.ended = true;
    pc.capture.exit_code = end.code;
  } catch (const KeysExhausted&) {
    pc.capture.script_ended = true;
  }
  std::filesystem::current_path(cwd);
  pc.capture.frames.push_back(pc.Snapshot(dos_capture::kTagFinal, 0));
  pc.capture.printer = printer.bytes;
  TestPcRun run{pc.capture, {}};
  for (const char* name : kExportedFiles) run.exported.push_back(ReadFile(disk.File(name)));
  return run;
}

// ---- The DOSBox side ----------------------------------------------------------------

// Where the document block lies in a reader: its marker is there exactly once.
size_t BlockOffset(const std::string& exe) {
  const std::string marker(reinterpret_cast<const char*>(kBlockMarker), sizeof kBlockMarker);
  const size_t at = exe.find(marker);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(exe.find(marker, at + 1), std::string::npos);
  return at - kBlockMarkerOffset;
}

// The reader with the fixture document in place of its manual.
std::string ReaderCarrying(const DocumentBlock& block) {
  std::string exe = ReadFile(SELFDOC_DOS_EXE);
  std::memcpy(&exe[BlockOffset(exe)], &block, kDocumentBlockSize);
  return exe;
}

// The manual that SELFDOC.EXE carries, for the test PC.
std::unique_ptr<DocumentBlock> BuiltInManual() {
  const std::string exe = ReadFile(SELFDOC_DOS_EXE);
  auto block = std::make_unique<DocumentBlock>();
  std::memcpy(block.get(), &exe[BlockOffset(exe)], kDocumentBlockSize);
  return block;
}

class FidelityTest : public ::testing::TestWithParam<Adapter> {};

TEST_P(FidelityTest, EveryScriptShowsTheSameOnBothPcs) {
  const Adapter adapter = GetParam();
  const std::string text = FidelityDocument();
  const auto fixture = MakeBlock(text);
  const auto manual = BuiltInManual();
  const std::vector<Script> scripts = Scripts();

  ScratchFolder dos_disk;
  WriteFile(dos_disk.File("READER.EXE"), ReaderCarrying(*fixture));
  WriteFile(dos_disk.File("SELFDOC.EXE"), ReadFile(SELFDOC_DOS_EXE));
  WriteFile(dos_disk.File("RUNKEYS.EXE"), ReadFile(SELFDOC_RUNKEYS_EXE));
  for (const char* name : kExistingFiles) WriteFile(dos_disk.File(name), kExistingText);
  std::vector<std::string> commands;
  for (const Script& s : scripts) {
    WriteFile(dos_disk.File(std::string(s.name).substr(0, 8) + ".KEY"), EncodeScript(s.keys));
    std::string command = "RUNKEYS " + std::string(s.name).substr(0, 8) + ".KEY " +
                          std::string(s.name).substr(0, 8) + ".CAP " +
                          (s.built_in_manual ? "SELFDOC.EXE" : "READER.EXE");
    for (const std::string& arg : s.args) command += " " + arg;
    commands.push_back(command);
  }
  std::string error;
  ASSERT_TRUE(RunDosBox(dos_disk.path(), adapter, commands, error)) << error;

  ScratchFolder pc_disk;
  for (const char* name : kExistingFiles) WriteFile(pc_disk.File(name), kExistingText);
  std::vector<std::string> pc_exported;
  size_t frames = 0, printed = 0, calls = 0;
  uint16_t lowest_stack = 0xFFFF;
  for (const Script& s : scripts) {
    SCOPED_TRACE(std::string("script ") + s.name + " on " + MachineName(adapter));
    const TestPcRun expected =
        RunOnTestPc(s.built_in_manual ? *manual : *fixture, adapter, s, pc_disk);
    if (s.built_in_manual) {
      EXPECT_EQ(RowText(expected.capture.frames.at(0), 1).substr(0, 28),
                "selfdoc: the reader's manual");
    }
    pc_exported = expected.exported;
    Capture actual;
    ASSERT_TRUE(ParseCapture(ReadFile(dos_disk.File(std::string(s.name).substr(0, 8) + ".CAP")),
                             actual, error))
        << error;
    EXPECT_TRUE(expected.capture.ended) << "the script does not end the reader";
    EXPECT_EQ(expected.capture.exit_code, s.exit_code);
    bool shown = false;
    for (const Frame& f : expected.capture.frames) {
      shown = shown || RowText(f, 25).find(s.shows) != std::string::npos;
    }
    EXPECT_TRUE(shown) << s.shows;
    EXPECT_FALSE(actual.script_ended) << "the reader asked DOSBox's runner for more keys";
    EXPECT_FALSE(actual.printer_overflow);
    ApplyDosBoxLimits(adapter, s.name, expected.capture, actual);
    EXPECT_EQ(DescribeDifference(expected.capture, actual), "");
    // Every way out, Ctrl-Break's too, leaves the DOS prompt with its cursor shown and,
    // where the adapter tells, attribute bit 7 blinking again.
    ASSERT_FALSE(actual.frames.empty());
    const Frame& last = actual.frames.back();
    EXPECT_EQ(last.tag, dos_capture::kTagFinal);
    EXPECT_TRUE(last.cursor_start <= last.cursor_end && (last.cursor_start & 0x20) == 0)
        << "the cursor is left hidden (scan lines " << int(last.cursor_start) << "-"
        << int(last.cursor_end) << ")";
    EXPECT_NE(last.blink, 0) << "bit 7 is left as a bright background";
    EXPECT_EQ(expected.capture.printer.empty(), !s.prints);
    frames += expected.capture.frames.size();
    printed += expected.capture.printer.size();
    calls += expected.capture.calls.size();
    lowest_stack = std::min(lowest_stack, actual.lowest_stack);
  }
  std::cout << "[ COMPARED     ] " << scripts.size() << " scripts on " << MachineName(adapter)
            << ": " << frames << " frames, " << calls << " video and mouse calls, " << printed
            << " printer bytes\n";

  // The stack lies above the data in the data segment: a deeper stack would overwrite the
  // data. Interrupt handlers of the BIOS and of resident programs need room below the
  // deepest call the runner sees.
  const std::string exe = ReadFile(SELFDOC_DOS_EXE);
  const uint32_t stack_top = static_cast<uint8_t>(exe[16]) | static_cast<uint8_t>(exe[17]) << 8;
  const uint32_t used = (stack_top == 0 ? 0x10000u : stack_top) - lowest_stack;
  std::cout << "[ STACK        ] the reader's stack reached " << used << " of its "
            << SELFDOC_DOS_STACK << " bytes\n";
  EXPECT_LE(used + kInterruptReserve, static_cast<uint32_t>(SELFDOC_DOS_STACK));
  for (size_t i = 0; i < std::size(kExportedFiles); ++i) {
    EXPECT_EQ(pc_exported[i], ReadFile(dos_disk.File(kExportedFiles[i])))
        << kExportedFiles[i] << " differs";
  }
  EXPECT_GT(pc_exported[0].size(), text.size() / 2);  // the export wrote the body
  EXPECT_NE(pc_exported[1], kExistingText);           // Y overwrote the old file
  EXPECT_EQ(pc_exported[2], kExistingText);           // N kept it
}

INSTANTIATE_TEST_SUITE_P(Adapters, FidelityTest,
                         ::testing::Values(Adapter::kHercules, Adapter::kCga, Adapter::kEga,
                                           Adapter::kVga),
                         [](const auto& info) { return std::string(MachineName(info.param)); });

}  // namespace
}  // namespace selfdoc::dosbox
