// Fuzzing the whole reader on the test PC. An input is a document block (any DocLength,
// title flag and attributes), the adapter, a colour argument, a printer that works or
// fails, and a key script; the reader runs until the script ends with Esc. Export files
// go to a scratch folder that is the working directory and is emptied after every run:
// no typed name can hold a slash.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "programs/test/harness.h"

namespace {

using selfdoc::Ext;
using selfdoc::Key;
using selfdoc::Plain;
using selfdoc::fuzz::Input;

constexpr uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;

std::string scratch_folder;

void EmptyScratchFolder() {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      ::unlink(entry->d_name);
    }
  }
  ::closedir(dir);
}

// A typed character: any byte but the slash, so that a name stays in the scratch folder.
uint8_t Typed(uint8_t b) {
  return b == '/' ? '_' : b;
}

void TypeText(std::vector<Key>& keys, const std::string& text) {
  for (unsigned char c : text) keys.push_back(Plain(c));
}

// The colour argument: none, a number, a hexadecimal number, or some text.
std::vector<std::string> ColourArguments(Input& in) {
  const uint8_t kind = in.Byte();
  const uint8_t value = in.Byte();
  switch (kind % 4) {
    case 0:
      return {};
    case 1:
      return {std::to_string(value % 24)};
    case 2:
      return {"$" + std::to_string(value % 20)};
    default:
      return {std::string(1, static_cast<char>(Typed(value))) + "1"};
  }
}

// The text: the title line the flag asks for, then bytes of the input, repeated up to
// 2^15 times so that a short input can fill the block (and pass 6999 lines).
std::string DocumentText(Input& in) {
  static const char* const kTitles[] = {"", "#Title\r", "pPrint\r", "fFile\r"};
  std::string text = kTitles[in.Byte() % 4];
  const uint32_t repeat = 1u << (in.Byte() % 16);
  const std::string part = in.Bytes(in.Word());
  for (uint32_t i = 0; i < repeat && text.size() < selfdoc::kDocCapacity; ++i) text += part;
  return text;
}

// One step of the key script.
void AddStep(Input& in, std::vector<Key>& keys, std::vector<uint32_t>& esc_after_polls) {
  static constexpr uint8_t kNames[][5] = {"a", "b", "LPT1", ""};
  const uint8_t op = in.Byte();
  switch (op % 13) {
    case 0:  // a menu digit
      keys.push_back(Plain(static_cast<uint8_t>('0' + in.Byte() % 10)));
      break;
    case 1: {  // Find with a text
      keys.push_back(Plain('f'));
      const uint8_t length = in.Byte() % 30;
      for (uint8_t i = 0; i < length; ++i) {
        keys.push_back(Plain(Typed(static_cast<uint8_t>(32 + in.Byte() % 95))));
      }
      keys.push_back(Plain(in.Byte() % 8 == 0 ? kEsc : kEnter));
      break;
    }
    case 2:
      keys.push_back(Plain('r'));
      break;
    case 3: {  // print: the destination (asked when the file is allowed too), a page length
               // and the pause answer
      const uint8_t how = in.Byte();
      keys.push_back(Plain('p'));
      if (how % 2 == 0) keys.push_back(Plain('p'));
      TypeText(keys, std::to_string(in.Byte()));
      keys.push_back(Plain(kEnter));
      keys.push_back(Plain(how % 4 < 2 ? 'y' : 'n'));
      break;
    }
    case 4: {  // export to a name in the scratch folder
      keys.push_back(Plain('p'));
      keys.push_back(Plain('f'));
      const uint8_t* name = kNames[in.Byte() % 4];
      if (*name == 0) {
        keys.push_back(Plain('x'));
        keys.push_back(Plain(kBackspace));
      }
      for (; *name != 0; ++name) keys.push_back(Plain(*name));
      keys.push_back(Plain(kEnter));
      break;
    }
    case 5:
      keys.push_back(Plain(in.Byte() % 2 == 0 ? 'y' : 'N'));
      break;
    case 6:  // a key without a character
      keys.push_back(Ext(in.Byte()));
      break;
    case 7:  // any character
      keys.push_back(Plain(Typed(in.Byte())));
      break;
    case 8:
      keys.push_back(Plain(kEnter));
      break;
    case 9:
      keys.push_back(Plain(kBackspace));
      break;
    case 10:
      keys.push_back(Plain(' '));
      break;
    case 11:  // Esc while a print run polls the keyboard
      esc_after_polls.push_back(in.Byte() * 4u);
      break;
    default:
      keys.push_back(Plain(kEsc));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/selfdoc-fuzz-XXXXXX";
  if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0) std::abort();
  scratch_folder = pattern;
  std::atexit([] {
    EmptyScratchFolder();
    if (::chdir("/") == 0) ::rmdir(scratch_folder.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const auto adapter = static_cast<selfdoc::Adapter>(in.Byte() % 5);
  const std::vector<std::string> args = ColourArguments(in);
  const uint8_t status = in.Byte(), normal = in.Byte(), highlight = in.Byte();
  const uint8_t length_mode = in.Byte();
  const uint16_t raw_length = in.Word();
  const uint8_t printer_mode = in.Byte();
  auto block = selfdoc::MakeBlock(DocumentText(in), status, normal, highlight);
  if (length_mode % 4 == 0) {  // any DocLength, whatever the text
    block->DocLengthBytes[0] = static_cast<uint8_t>(raw_length & 0xFF);
    block->DocLengthBytes[1] = static_cast<uint8_t>(raw_length >> 8);
  }

  std::vector<Key> keys;
  std::vector<uint32_t> esc_after_polls;
  while (!in.Empty() && keys.size() < 400) AddStep(in, keys, esc_after_polls);
  keys.push_back(Plain(kEsc));

  {
    selfdoc::ReaderRun run(std::move(block), adapter, args);
    // A printer that is not ready, fails to open, fails its writes or its closing.
    run.printer.ready = (printer_mode & 1) == 0;
    run.printer.open_error = (printer_mode & 2) != 0 ? selfdoc::kErrorAccessDenied : 0;
    run.printer.write_error = (printer_mode & 4) != 0 ? selfdoc::kErrorDeviceFault : 0;
    run.printer.close_error = (printer_mode & 8) != 0 ? selfdoc::kErrorDeviceFault : 0;
    run.pc.Script(keys);
    for (uint32_t polls : esc_after_polls) run.pc.PressAfterPolls(polls, 0x011B);
    run.Run();
    // A print stream the script left open is closed by the PC, which outlives the printer
    // otherwise.
    run.pc.SetPrinter(nullptr);
  }
  EmptyScratchFolder();
  return 0;
}
