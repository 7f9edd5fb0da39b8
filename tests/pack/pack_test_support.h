// Helpers of the packer's tests: a scratch directory, running the tools in-process, and
// a stand-in reader executable.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "packer/commands.h"
#include "packer/reader_file.h"

// Bytes of the format, for readable expectations.
#define EM_ON "\x06"
// Being literals, these join with the ones next to them, and the joint ends the hex escape: "a"
// MARK "bc" keeps b and c as letters, where \x0Fbc would take them as hex digits.
#define EM_OFF "\x05"
#define UL_ON "\x03"
#define UL_OFF "\x04"
#define IT_ON "\x10"
#define IT_OFF "\x11"
#define MARK "\x0F"

namespace selfdoc::pack::testing {

inline std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}
inline std::string Text(const std::vector<uint8_t>& b) {
  return {b.begin(), b.end()};
}

// Owns a fresh directory and removes it with its contents on destruction. A copy would remove the
// same directory a second time, so copying is off.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp writes the unique name over the six X's, so it needs a buffer it can change.
    std::string pattern = (std::filesystem::temp_directory_path() / "selfdoc-pack-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    // Takes the error of a failed removal, which would otherwise be thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  std::string Write(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    const std::string p = Path(name);
    // The temporary stream is closed at the end of this statement, so the content is written
    // before chmod. chmod then sets the exact mode, which the umask could narrow at creation. A
    // subdirectory in name must exist already.
    std::ofstream(p, std::ios::binary) << content;
    chmod(p.c_str(), mode);
    return p;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    // The iterator's order is unspecified; sorting lets a test compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Program bytes around one document block holding `text`, as a reader's executable has.
inline std::string FakeReader(const std::string& text = "#Built-in\rHello\r",
                              Attributes attributes = DeliveredAttributes()) {
  // Split so that the E of ELF is not read as another hex digit of the escape.
  std::string exe =
      "\x7f"
      "ELF code before the block ";
  exe += Text(EncodeBlock(Bytes(text), attributes));
  exe += " data after the block";
  return exe;
}

// What one run in-process gave. The packer's tests expect code 0 for success, 1 for a document
// that breaks a rule and 2 for refused arguments or a missing reader.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

inline ToolRun RunPackTool(const std::vector<std::string>& args, const std::string& self_path) {
  std::ostringstream out, err;
  const int code = RunPack(args, self_path, out, err);
  return {code, out.str(), err.str()};
}

inline ToolRun RunBlockgenTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = RunBlockgen(args, out, err);
  return {code, out.str(), err.str()};
}

// The document block of a reader file, decoded.
inline DecodedBlock BlockOf(const std::string& exe) {
  const std::vector<uint8_t> bytes = Bytes(exe);
  return DecodeBlock(bytes, LocateBlock(bytes, "reader"), "reader");
}

}  // namespace selfdoc::pack::testing
