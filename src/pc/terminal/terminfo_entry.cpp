#include "pc/terminal/terminfo_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace selfdoc {

int terminfo::FunctionKey(int n) {
  if (n == 1) return kKeyF0 + 1;
  if (n == 10) return kKeyF0 + 2;
  if (n >= 2 && n <= 9) return kKeyF0 + 1 + n;
  return kKeyF11 + n - 11;
}

namespace {

// The two kinds of compiled file: numbers of 16 bits, and of 32.
constexpr int kMagic16 = 0432;
constexpr int kMagic32 = 01036;
// Larger than any description: a file past this is not one.
constexpr size_t kMaxFileSize = 65536;

// The little-endian signed number of `width` bytes (2 or 4) at `at`, which `data` holds.
int LittleEndianNumber(std::string_view data, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) {
    v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
  }
  return width == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}

// Reads the file's little-endian numbers, each only where the file has it.
class Reader {
 public:
  explicit Reader(std::string_view file) : file_(file) {}
  bool Has(size_t bytes) const { return at_ <= file_.size() && bytes <= file_.size() - at_; }
  // A 16-bit or 32-bit signed number; false past the end.
  bool Read(int width, int& value) {
    if (!Has(static_cast<size_t>(width))) return false;
    value = Next(width);
    return true;
  }
  // As many 16-bit numbers as `values` holds.
  bool ReadShorts(std::vector<int>& values) {
    if (!Has(2 * values.size())) return false;
    for (int& value : values) value = Next(2);
    return true;
  }
  bool Skip(size_t bytes) {
    if (!Has(bytes)) return false;
    at_ += bytes;
    return true;
  }
  void AlignToEven() {
    if (at_ % 2 != 0) ++at_;
  }
  size_t At() const { return at_; }

 private:
  // The number at the reading place, which the caller knows the file holds.
  int Next(int width) {
    const int v = LittleEndianNumber(file_, at_, width);
    at_ += static_cast<size_t>(width);
    return v;
  }

  std::string_view file_;
  size_t at_ = 0;
};

// The file at `path`, if it is a regular file of a description's size.
std::optional<std::string> ReadFile(const std::string& path) {
  // Not blocking on a FIFO that stands where a description should.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
      static_cast<size_t>(st.st_size) <= kMaxFileSize) {
    std::string data(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
    out = std::move(data);
  }
  ::close(fd);
  return out;
}

}  // namespace

std::optional<TerminfoEntry> TerminfoEntry::Find(const std::string& type) {
  if (type.empty() || type.size() > 255 || type.find('/') != std::string::npos || type == "." ||
      type == "..")
    return std::nullopt;
  std::vector<std::string> folders;
  auto add = [&](const char* folder) {
    if (folder != nullptr && *folder != '\0') folders.emplace_back(folder);
  };
  add(std::getenv("TERMINFO"));
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    std::string_view list(dirs);
    while (true) {
      const size_t colon = list.find(':');
      const std::string_view folder = list.substr(0, colon);
      if (!folder.empty()) folders.emplace_back(folder);
      if (colon == std::string_view::npos) break;
      list.remove_prefix(colon + 1);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) add(system);
  // Under the type's first letter, or (where names differ only in case) its number in hex.
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(type[0]);
  const char hex[3] = {kDigits[first >> 4], kDigits[first & 15], '\0'};
  for (const std::string& folder : folders) {
    for (const std::string& sub : {std::string(1, type[0]), std::string(hex)}) {
      if (std::optional<std::string> file = ReadFile(folder + "/" + sub + "/" + type)) {
        if (std::optional<TerminfoEntry> entry = Parse(std::move(*file))) return entry;
      }
    }
  }
  return std::nullopt;
}

std::optional<TerminfoEntry> TerminfoEntry::Parse(std::string file) {
  TerminfoEntry e;
  e.file_ = std::move(file);
  const std::string_view data(e.file_);
  Reader r(data);
  int magic = 0, name_size = 0, flag_count = 0, number_count = 0, string_count = 0, table_size = 0;
  if (!r.Read(2, magic) || (magic != kMagic16 && magic != kMagic32)) return std::nullopt;
  const int width = magic == kMagic16 ? 2 : 4;
  if (!r.Read(2, name_size) || !r.Read(2, flag_count) || !r.Read(2, number_count) ||
      !r.Read(2, string_count) || !r.Read(2, table_size))
    return std::nullopt;
  if (name_size < 0 || flag_count < 0 || number_count < 0 || string_count < 0 || table_size < 0)
    return std::nullopt;
  if (!r.Skip(static_cast<size_t>(name_size))) return std::nullopt;
  // A string at offset `offset` of the table that starts at `table` and holds `size`
  // bytes: its place in the file, or -1 when absent, cancelled or not ended in the table.
  auto string_at = [&](size_t table, int size, int offset) {
    if (offset < 0 || offset >= size) return -1;
    const void* end = std::memchr(data.data() + table + offset, '\0', size - offset);
    return end == nullptr ? -1 : static_cast<int>(table + offset);
  };

  // The standard part is read where it lies when a capability is asked for: the reader
  // asks for a few dozen of some four hundred.
  if (!r.Has(static_cast<size_t>(flag_count))) return std::nullopt;
  e.flags_at_ = r.At();
  e.flag_count_ = flag_count;
  r.Skip(static_cast<size_t>(flag_count));
  r.AlignToEven();
  e.numbers_at_ = r.At();
  e.number_count_ = number_count;
  e.number_width_ = width;
  if (!r.Skip(static_cast<size_t>(number_count) * static_cast<size_t>(width))) return std::nullopt;
  e.offsets_at_ = r.At();
  e.string_count_ = string_count;
  if (!r.Skip(2 * static_cast<size_t>(string_count))) return std::nullopt;
  e.strings_at_ = r.At();
  e.strings_size_ = table_size;
  if (!r.Skip(static_cast<size_t>(table_size))) return std::nullopt;

  // The extended part, if any: flags, numbers and strings with their names. One that is
  // cut short or does not hold together is left out, as an older reader would.
  r.AlignToEven();
  int ext_flags = 0, ext_numbers = 0, ext_strings = 0, ext_offsets = 0, ext_table_size = 0;
  if (!r.Read(2, ext_flags) || !r.Read(2, ext_numbers) || !r.Read(2, ext_strings) ||
      !r.Read(2, ext_offsets) || !r.Read(2, ext_table_size))
    return e;
  // `ext_offsets` counts the table's present strings and names; the offsets themselves
  // are one a string, then one a name.
  if (ext_flags < 0 || ext_numbers < 0 || ext_strings < 0 || ext_offsets < 0 || ext_table_size < 0)
    return e;
  std::vector<Extended> extended;
  if (!r.Has(static_cast<size_t>(ext_flags))) return e;
  extended.reserve(static_cast<size_t>(ext_flags) + static_cast<size_t>(ext_numbers) +
                   static_cast<size_t>(ext_strings));
  for (int i = 0; i < ext_flags; ++i) extended.push_back({-1, 0, data[r.At() + i] == 1});
  r.Skip(static_cast<size_t>(ext_flags));
  r.AlignToEven();
  for (int i = 0; i < ext_numbers; ++i) {
    int v = 0;
    if (!r.Read(width, v)) return e;
    extended.push_back({-1, 1, v < 0 ? -1 : v});
  }
  std::vector<int> value_offsets(static_cast<size_t>(ext_strings));
  if (!r.ReadShorts(value_offsets)) return e;
  std::vector<int> name_offsets(static_cast<size_t>(ext_flags + ext_numbers + ext_strings));
  if (!r.ReadShorts(name_offsets)) return e;
  const size_t ext_table = r.At();
  if (!r.Has(static_cast<size_t>(ext_table_size))) return e;
  // The names follow the strings' values in the table.
  int names = 0;
  for (int offset : value_offsets) {
    const int at = string_at(ext_table, ext_table_size, offset);
    if (at >= 0) {
      const int end =
          at - static_cast<int>(ext_table) + static_cast<int>(std::strlen(data.data() + at)) + 1;
      if (end > names) names = end;
      extended.push_back({-1, 2, at});
    } else {
      extended.push_back({-1, 2, -1});
    }
  }
  for (size_t i = 0; i < extended.size(); ++i) {
    const int at = string_at(ext_table + names, ext_table_size - names, name_offsets[i]);
    if (at < 0) return e;
    extended[i].name = at;
  }
  e.extended_ = std::move(extended);
  return e;
}

bool TerminfoEntry::Flag(int place) const {
  return place >= 0 && place < flag_count_ && file_[flags_at_ + static_cast<size_t>(place)] == 1;
}

int TerminfoEntry::Number(int place) const {
  if (place < 0 || place >= number_count_) return -1;
  const int v = LittleEndianNumber(file_, numbers_at_ + static_cast<size_t>(place * number_width_),
                                   number_width_);
  return v < 0 ? -1 : v;
}

std::string TerminfoEntry::At(int offset) const {
  return offset < 0 ? std::string() : std::string(file_.c_str() + offset);
}

std::string TerminfoEntry::String(int place) const {
  if (place < 0 || place >= string_count_) return "";
  const int offset = LittleEndianNumber(file_, offsets_at_ + 2 * static_cast<size_t>(place), 2);
  // Absent, cancelled, or not ended in the table: none.
  if (offset < 0 || offset >= strings_size_) return "";
  const char* start = file_.data() + strings_at_ + offset;
  const void* end = std::memchr(start, '\0', static_cast<size_t>(strings_size_ - offset));
  return end == nullptr ? "" : std::string(start, static_cast<const char*>(end));
}

const TerminfoEntry::Extended* TerminfoEntry::FindExtended(std::string_view name, int kind) const {
  for (const Extended& x : extended_) {
    if (x.kind == kind && name == file_.c_str() + x.name) return &x;
  }
  return nullptr;
}

bool TerminfoEntry::ExtendedFlag(std::string_view name) const {
  const Extended* x = FindExtended(name, 0);
  return x != nullptr && x->value == 1;
}

std::string TerminfoEntry::ExtendedString(std::string_view name) const {
  const Extended* x = FindExtended(name, 2);
  return x == nullptr ? "" : At(x->value);
}

}  // namespace selfdoc
