/*
 * Takes the WebAssembly module out of an HTML page, checks it, and puts a module back, with the
 * base64 coding both directions need. BlockHolder returns a file without a module element as it
 * is; for a page, PageModule decodes the element's text and CheckModuleBlock then walks the
 * module's sections to see that one data segment holds the whole document block. PageWithModule
 * goes the other way, encoding a module between the same two marks. A page or module that fails a
 * check here ends in a ToolError with kExitUsage.
 */
#include "packer/web_page.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "document/document_block.h"
#include "packer/diagnostics.h"
#include "packer/reader_file.h"

namespace selfdoc::pack {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kWasmMagic[4] = {0, 'a', 's', 'm'};

// Where the module's text starts and ends in the page; npos when there is no element.
struct ModuleText {
  size_t begin = std::string::npos;
  size_t end = std::string::npos;
};

// `from` may equal the size, which finds nothing, but must not exceed it, or the search would
// start beyond the end.
size_t Find(const std::vector<uint8_t>& bytes, const char* text, size_t from) {
  const size_t n = std::strlen(text);
  const auto it =
      std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), text, text + n);
  return it == bytes.end() ? std::string::npos : static_cast<size_t>(it - bytes.begin());
}

ModuleText LocateModuleText(const std::vector<uint8_t>& page) {
  ModuleText text;
  const size_t start = Find(page, kModuleElementStart, 0);
  if (start == std::string::npos) return text;
  text.begin = start + std::strlen(kModuleElementStart);
  text.end = Find(page, kModuleElementEnd, text.begin);
  return text;
}

constexpr char kModuleId[] = "selfdoc-module";

bool IsBlank(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether the id at `at` is the value of an id attribute: id, =, the value, blanks and a
// quote allowed between them as HTML allows.
bool IsIdValue(const std::vector<uint8_t>& page, size_t at) {
  // The value ends with the id: at its quote, or unquoted at a blank or the tag's end.
  const uint8_t quote = at > 0 && (page[at - 1] == '"' || page[at - 1] == '\'') ? page[at - 1] : 0;
  // sizeof counts the terminating null, hence the 1 taken off.
  const size_t end = at + sizeof kModuleId - 1;
  const uint8_t after = end < page.size() ? page[end] : 0;
  if (quote != 0 ? after != quote : !(IsBlank(after) || after == '>' || after == '/')) {
    return false;
  }
  // From here the walk goes backwards: over the opening quote, blanks, the equals sign, blanks
  // again, then the letters d and i in either case.
  size_t i = at;
  if (quote != 0) --i;
  while (i > 0 && IsBlank(page[i - 1])) --i;
  if (i == 0 || page[--i] != '=') return false;
  while (i > 0 && IsBlank(page[i - 1])) --i;
  // Three bytes must remain so that the one before the name can be read. It has to be a blank or a
  // slash, which keeps data-id="selfdoc-module" from counting.
  if (i < 3 || std::tolower(page[i - 1]) != 'd' || std::tolower(page[i - 2]) != 'i') return false;
  return IsBlank(page[i - 3]) || page[i - 3] == '/';
}

// How many times the page marks a module: elements given the module's id, and the element
// as the template writes it. A browser takes the first element with the id and skips
// comments, so a page that marks a module twice may run another module than the one the
// packer would read.
size_t ModuleMarks(const std::vector<uint8_t>& page) {
  size_t ids = 0, elements = 0;
  for (size_t at = Find(page, kModuleId, 0); at != std::string::npos;
       at = Find(page, kModuleId, at + 1)) {
    if (IsIdValue(page, at)) ++ids;
  }
  for (size_t at = Find(page, kModuleElementStart, 0); at != std::string::npos;
       at = Find(page, kModuleElementStart, at + 1)) {
    ++elements;
  }
  // The larger count, not the sum: the template's own element also carries the id, so a normal
  // page scores 1 in both and must come out as 1.
  return std::max(ids, elements);
}

int Sextet(char c) {
  // strchr also matches the string's terminating null, so a null character would get the value 64
  // without the test below.
  const char* at = std::strchr(kAlphabet, c);
  return (c == '\0' || at == nullptr) ? -1 : static_cast<int>(at - kAlphabet);
}

// A little-endian base-128 number of a module; false past its end or beyond 32 bits.
bool ReadNumber(const std::vector<uint8_t>& module, size_t& at, uint32_t& value) {
  value = 0;
  // Five bytes at most, seven bits from each, lowest first: E5 8E 26 gives 101 + (14 << 7) + (38
  // << 14) = 624485. `at` is left just after the last byte read.
  for (int shift = 0; shift < 35; shift += 7) {
    if (at >= module.size()) return false;
    const uint8_t b = module[at++];
    value |= static_cast<uint32_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

// Steps over the constant expression that places a data segment: one constant or
// global, then the end.
bool SkipPlacement(const std::vector<uint8_t>& module, size_t& at) {
  constexpr uint8_t kI32Const = 0x41, kI64Const = 0x42, kGlobalGet = 0x23, kEnd = 0x0B;
  if (at >= module.size()) return false;
  const uint8_t op = module[at++];
  // Only the length of the operand matters here, so a signed constant can be read as if it were
  // unsigned.
  uint32_t ignored = 0;
  if (op == kI64Const) {
    while (at < module.size() && (module[at] & 0x80) != 0) ++at;  // up to ten bytes
    // Passes the final byte, the one without the high bit. If the bytes ran out first, `at` now
    // lies beyond the end and the last check returns false.
    ++at;
  } else if (op != kI32Const && op != kGlobalGet) {
    return false;
  } else if (!ReadNumber(module, at, ignored)) {
    return false;
  }
  return at < module.size() && module[at++] == kEnd;
}

// `end` is one past the last byte, and both are indexes into the module.
struct Span {
  size_t begin, end;
};

// Where the contents of the module's data segments lie in the module; false when its
// sections do not parse.
bool DataSegments(const std::vector<uint8_t>& module, std::vector<Span>& segments) {
  constexpr uint8_t kDataSection = 11;
  // The sections follow the four magic bytes and four version bytes. A shorter input yields true
  // with no segments.
  size_t at = 8;
  while (at < module.size()) {
    const uint8_t id = module[at++];
    uint32_t size = 0;
    // Comparing with what is left, rather than adding size to `at`, cannot overflow; a successful
    // ReadNumber leaves `at` no further than the module's end.
    if (!ReadNumber(module, at, size) || size > module.size() - at) return false;
    const size_t section_end = at + size;
    if (id == kDataSection) {
      auto inside = [&] { return at <= section_end; };
      uint32_t count = 0;
      if (!ReadNumber(module, at, count)) return false;
      for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = 0, memory = 0, length = 0;
        // Kind 0 has a placement, kind 1 has none, and kind 2 names a memory before its placement.
        if (!ReadNumber(module, at, kind) || kind > 2) return false;
        if (kind == 2 && !ReadNumber(module, at, memory)) return false;
        if (kind != 1 && !SkipPlacement(module, at)) return false;
        // inside() has to come before the subtraction, which would wrap to a huge number if the
        // segment's header had run past the section.
        if (!ReadNumber(module, at, length) || !inside() || length > section_end - at) {
          return false;
        }
        segments.push_back({at, at + length});
        at += length;
      }
    }
    // Continues from the section's declared end, so the sections of other kinds are stepped over
    // without being parsed.
    at = section_end;
  }
  return true;
}

}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Missing bytes count as zero. The single byte 4D makes the group 4D0000, whose first sextets
    // are 19 and 16, giving "TQ==".
    const uint32_t group =
        bytes[i] << 16 | (left > 1 ? bytes[i + 1] << 8 : 0) | (left > 2 ? bytes[i + 2] : 0);
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 63];
    text += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return text;
}

bool Base64Decode(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  uint32_t group = 0;
  int sextets = 0, padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = Sextet(c);
    // Once padding has begun, only more padding or blanks may follow.
    if (value < 0 || padding > 0) return false;
    group = group << 6 | static_cast<uint32_t>(value);
    if (++sextets == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      sextets = 0;
    }
  }
  // A lone sextet has too few bits for a byte, padding after a complete group is refused, and a
  // partial group must be padded to exactly four characters. Empty text passes and gives no bytes.
  if (sextets == 1 || (sextets == 0 && padding != 0) || (sextets > 0 && sextets + padding != 4)) {
    return false;
  }
  // Two sextets hold 12 bits, of which the lowest 4 are dropped; three hold 18, of which 2 are
  // dropped. For "TQ==" the group is 1232, and 1232 >> 4 is 4D again.
  if (sextets >= 2) bytes.push_back(static_cast<uint8_t>(group >> (sextets == 2 ? 4 : 10)));
  if (sextets == 3) bytes.push_back(static_cast<uint8_t>(group >> 2));
  return true;
}

// The start mark alone decides, so a page whose element is never closed still goes to PageModule
// and gets its error instead of passing as a plain file.
bool IsWebPage(const std::vector<uint8_t>& file) {
  return LocateModuleText(file).begin != std::string::npos;
}

std::vector<uint8_t> PageModule(const std::vector<uint8_t>& page, const std::string& file_name) {
  // Counted first, because LocateModuleText stops at the first start mark and would not notice
  // another.
  const size_t marks = ModuleMarks(page);
  if (marks > 1) {
    throw ToolError(kExitUsage, file_name + ": the page marks a module more than once (" +
                                    std::to_string(marks) + " elements with the id " + kModuleId +
                                    "), so which one a browser runs cannot be told: not a "
                                    "usable selfdoc page");
  }
  const ModuleText text = LocateModuleText(page);
  if (text.begin == std::string::npos || text.end == std::string::npos) {
    throw ToolError(kExitUsage, file_name +
                                    ": the page's module element is not closed: not a "
                                    "usable selfdoc page");
  }
  std::vector<uint8_t> module;
  const std::string base64(page.begin() + static_cast<std::ptrdiff_t>(text.begin),
                           page.begin() + static_cast<std::ptrdiff_t>(text.end));
  // The size test comes before the comparison, which reads four bytes, and also guarantees the 8
  // bytes that DataSegments skips.
  if (!Base64Decode(base64, module) || module.size() < 8 ||
      !std::equal(kWasmMagic, kWasmMagic + 4, module.begin())) {
    throw ToolError(kExitUsage, file_name +
                                    ": the page's module element holds no WebAssembly module: "
                                    "not a usable selfdoc page");
  }
  return module;
}

// The bytes outside the element are copied unchanged. Base64 has no "<", so the new text cannot
// contain the end mark and cut the element short.
std::vector<uint8_t> PageWithModule(const std::vector<uint8_t>& page,
                                    const std::vector<uint8_t>& module) {
  const ModuleText text = LocateModuleText(page);
  if (text.begin == std::string::npos || text.end == std::string::npos) {
    throw ToolError(kExitUsage, "the page has no module element to hold the module");
  }
  const std::string base64 = Base64Encode(module);
  std::vector<uint8_t> result(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(text.begin));
  result.insert(result.end(), base64.begin(), base64.end());
  result.insert(result.end(), page.begin() + static_cast<std::ptrdiff_t>(text.end), page.end());
  return result;
}

void CheckModuleBlock(const std::vector<uint8_t>& module, const std::string& file_name) {
  const size_t offset = LocateBlock(module, file_name);
  std::vector<Span> segments;
  if (!DataSegments(module, segments)) {
    throw ToolError(kExitUsage, file_name +
                                    ": the page's module does not parse as WebAssembly: "
                                    "not a usable selfdoc page");
  }
  for (const Span& s : segments) {
    // Both ends must fall in the same segment: a block that runs from one segment into the next is
    // refused, since the bytes between them belong to the next segment's header.
    if (s.begin <= offset && offset + kDocumentBlockSize <= s.end) return;
  }
  throw ToolError(kExitUsage, file_name +
                                  ": the document block does not lie inside one data segment "
                                  "of the page's module, so it cannot be replaced there");
}

// For a page, offsets in the result count from the start of the decoded module, not of the page,
// so a changed module has to go back through PageWithModule.
std::vector<uint8_t> BlockHolder(const std::vector<uint8_t>& file, const std::string& file_name) {
  if (!IsWebPage(file)) return file;
  std::vector<uint8_t> module = PageModule(file, file_name);
  CheckModuleBlock(module, file_name);
  return module;
}

}  // namespace selfdoc::pack
