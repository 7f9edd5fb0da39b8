// selfdoc-fontgen: cuts a monospaced TrueType font down to the glyphs of code page 437
// and writes it as a C++ source holding a PrinterFont (src/pc/pdf/printer_font.h), for the
// PDF printer to embed. The cut font keeps the outlines, metrics and hinting of the 256
// glyphs (and of the glyphs they are built of), numbered anew; it drops the tables a PDF
// does not read of an embedded font (cmap, layout, kerning).
//
// Usage: selfdoc-fontgen FONT.ttf VARIABLE OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/cp437.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint16_t U16(const Bytes& b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("font data ends early");
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
int16_t S16(const Bytes& b, size_t at) {
  return static_cast<int16_t>(U16(b, at));
}
uint32_t U32(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(U16(b, at)) << 16 | U16(b, at + 2);
}
void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v >> 16));
  Put16(b, at + 2, static_cast<uint16_t>(v));
}
void Append16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void Append32(Bytes& b, uint32_t v) {
  Append16(b, static_cast<uint16_t>(v >> 16));
  Append16(b, static_cast<uint16_t>(v));
}

uint32_t Checksum(const Bytes& b) {
  uint32_t sum = 0;
  for (size_t i = 0; i < b.size(); i += 4) {
    uint32_t word = 0;
    for (size_t j = 0; j < 4; ++j) word = word << 8 | (i + j < b.size() ? b[i + j] : 0);
    sum += word;
  }
  return sum;
}

class Font {
 public:
  explicit Font(Bytes data) : data_(std::move(data)) {
    const uint16_t tables = U16(data_, 4);
    for (uint16_t i = 0; i < tables; ++i) {
      const size_t entry = 12 + 16 * static_cast<size_t>(i);
      const std::string tag(data_.begin() + static_cast<long>(entry),
                            data_.begin() + static_cast<long>(entry) + 4);
      const uint32_t offset = U32(data_, entry + 8);
      const uint32_t length = U32(data_, entry + 12);
      if (static_cast<uint64_t>(offset) + length > data_.size()) {
        throw std::runtime_error("table " + tag + " lies outside the file");
      }
      tables_[tag] = Bytes(data_.begin() + offset, data_.begin() + offset + length);
    }
  }
  bool Has(const std::string& tag) const { return tables_.count(tag) != 0; }
  const Bytes& Table(const std::string& tag) const {
    const auto found = tables_.find(tag);
    if (found == tables_.end()) throw std::runtime_error("the font has no " + tag + " table");
    return found->second;
  }
  const std::map<std::string, Bytes>& Tables() const { return tables_; }

  // The glyph of a character by the Unicode cmap (format 4 or 12), 0 when there is none.
  uint16_t GlyphOf(char32_t ch) const {
    const Bytes& cmap = Table("cmap");
    const uint16_t count = U16(cmap, 2);
    size_t best = 0;
    uint16_t best_format = 0;
    for (uint16_t i = 0; i < count; ++i) {
      const uint16_t platform = U16(cmap, 4 + 8 * i);
      const uint16_t encoding = U16(cmap, 6 + 8 * i);
      const uint32_t offset = U32(cmap, 8 + 8 * i);
      const uint16_t format = U16(cmap, offset);
      const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
      if (unicode && (format == 12 || (format == 4 && best_format != 12))) {
        best = offset;
        best_format = format;
      }
    }
    if (best_format == 12) {
      const uint32_t groups = U32(cmap, best + 12);
      for (uint32_t g = 0; g < groups; ++g) {
        const size_t at = best + 16 + 12 * static_cast<size_t>(g);
        if (ch >= U32(cmap, at) && ch <= U32(cmap, at + 4)) {
          return static_cast<uint16_t>(U32(cmap, at + 8) + (ch - U32(cmap, at)));
        }
      }
      return 0;
    }
    if (best_format != 4 || ch > 0xFFFF) return 0;
    const uint16_t segments = U16(cmap, best + 6) / 2;
    const size_t ends = best + 14;
    const size_t starts = ends + 2 * segments + 2;
    const size_t deltas = starts + 2 * segments;
    const size_t ranges = deltas + 2 * segments;
    for (uint16_t s = 0; s < segments; ++s) {
      if (ch > U16(cmap, ends + 2 * s)) continue;
      const uint16_t start = U16(cmap, starts + 2 * s);
      if (ch < start) return 0;
      const uint16_t delta = U16(cmap, deltas + 2 * s);
      const uint16_t range = U16(cmap, ranges + 2 * s);
      if (range == 0) return static_cast<uint16_t>(ch + delta);
      const uint16_t glyph = U16(cmap, ranges + 2 * s + range + 2 * (ch - start));
      return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
    }
    return 0;
  }

 private:
  Bytes data_;
  std::map<std::string, Bytes> tables_;
};

// Composite glyphs' flags.
constexpr uint16_t kArgsAreWords = 0x0001;
constexpr uint16_t kHaveScale = 0x0008;
constexpr uint16_t kMoreComponents = 0x0020;
constexpr uint16_t kHaveXYScale = 0x0040;
constexpr uint16_t kHaveTwoByTwo = 0x0080;

// Calls `each(offset of the component's glyph index)` for every component of a composite
// glyph's data.
template <typename Each>
void ForEachComponent(const Bytes& glyph, Each each) {
  if (glyph.size() < 10 || S16(glyph, 0) >= 0) return;
  size_t at = 10;
  uint16_t flags = 0;
  do {
    flags = U16(glyph, at);
    each(at + 2);
    at += 4 + ((flags & kArgsAreWords) != 0 ? 4 : 2);
    if ((flags & kHaveScale) != 0) at += 2;
    if ((flags & kHaveXYScale) != 0) at += 4;
    if ((flags & kHaveTwoByTwo) != 0) at += 8;
  } while ((flags & kMoreComponents) != 0);
}

// The data of glyph `g` in glyf.
Bytes GlyphData(const Font& font, uint16_t g) {
  const Bytes& loca = font.Table("loca");
  const Bytes& glyf = font.Table("glyf");
  const bool long_loca = S16(font.Table("head"), 50) != 0;
  const uint32_t from = long_loca ? U32(loca, 4u * g) : 2u * U16(loca, 2u * g);
  const uint32_t to = long_loca ? U32(loca, 4u * g + 4) : 2u * U16(loca, 2u * g + 2);
  if (from > to || to > glyf.size()) throw std::runtime_error("bad glyph offsets");
  return Bytes(glyf.begin() + from, glyf.begin() + to);
}

struct Cut {
  Bytes file;
  uint16_t glyphs[256];
};

Cut CutFont(const Font& font) {
  const Bytes& head = font.Table("head");
  const Bytes& maxp = font.Table("maxp");
  const Bytes& hhea = font.Table("hhea");
  const Bytes& hmtx = font.Table("hmtx");
  const uint16_t glyph_count = U16(maxp, 4);
  const uint16_t metrics = U16(hhea, 34);
  auto glyph_data = [&](uint16_t g) { return GlyphData(font, g); };

  // The glyphs kept, old number -> new: .notdef first, then the 256 and their parts.
  std::map<uint16_t, uint16_t> renumbered;
  std::vector<uint16_t> kept;
  auto keep = [&](auto& self, uint16_t g) -> void {
    if (g >= glyph_count || renumbered.count(g) != 0) return;
    renumbered[g] = static_cast<uint16_t>(kept.size());
    kept.push_back(g);
    const Bytes data = glyph_data(g);
    ForEachComponent(data, [&](size_t at) { self(self, U16(data, at)); });
  };
  keep(keep, 0);
  Cut cut{};
  uint16_t old_glyphs[256];
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = code == 0 ? U' ' : selfdoc::Cp437Glyph(static_cast<uint8_t>(code));
    old_glyphs[code] = font.GlyphOf(ch);
    if (old_glyphs[code] == 0) {
      throw std::runtime_error("the font has no glyph for code " + std::to_string(code));
    }
    keep(keep, old_glyphs[code]);
  }
  for (int code = 0; code < 256; ++code) cut.glyphs[code] = renumbered.at(old_glyphs[code]);
  // A PDF of columns needs one advance for every glyph.
  for (const uint16_t g : old_glyphs) {
    if (U16(hmtx, 4u * (g < metrics ? g : metrics - 1)) != U16(hmtx, 0)) {
      throw std::runtime_error("the font is not monospaced");
    }
  }

  Bytes new_glyf, new_loca, new_hmtx;
  for (const uint16_t g : kept) {
    Bytes data = glyph_data(g);
    ForEachComponent(data, [&](size_t at) { Put16(data, at, renumbered.at(U16(data, at))); });
    Append32(new_loca, static_cast<uint32_t>(new_glyf.size()));
    new_glyf.insert(new_glyf.end(), data.begin(), data.end());
    while (new_glyf.size() % 4 != 0) new_glyf.push_back(0);
    const uint16_t m = g < metrics ? g : static_cast<uint16_t>(metrics - 1);
    Append16(new_hmtx, U16(hmtx, 4u * m));
    Append16(new_hmtx,
             g < metrics ? U16(hmtx, 4u * g + 2) : U16(hmtx, 4u * metrics + 2u * (g - metrics)));
  }
  Append32(new_loca, static_cast<uint32_t>(new_glyf.size()));

  std::map<std::string, Bytes> tables;
  tables["glyf"] = new_glyf;
  tables["loca"] = new_loca;
  tables["hmtx"] = new_hmtx;
  Bytes new_head = head;
  Put16(new_head, 50, 1);  // long offsets
  Put32(new_head, 8, 0);   // the checksum adjustment, set below
  tables["head"] = new_head;
  Bytes new_hhea = hhea;
  Put16(new_hhea, 34, static_cast<uint16_t>(kept.size()));
  tables["hhea"] = new_hhea;
  Bytes new_maxp = maxp;
  Put16(new_maxp, 4, static_cast<uint16_t>(kept.size()));
  tables["maxp"] = new_maxp;
  // The glyph names go: format 3 keeps the underline and pitch.
  Bytes new_post(font.Table("post").begin(), font.Table("post").begin() + 32);
  Put32(new_post, 0, 0x00030000);
  tables["post"] = new_post;
  for (const char* tag : {"OS/2", "name", "cvt ", "fpgm", "prep", "gasp"}) {
    if (font.Has(tag)) tables[tag] = font.Table(tag);
  }

  // The file: the offset table, the table records in tag order, the tables.
  Bytes& file = cut.file;
  const uint16_t count = static_cast<uint16_t>(tables.size());
  uint16_t power = 1, log = 0;
  while (power * 2 <= count) {
    power = static_cast<uint16_t>(power * 2);
    ++log;
  }
  Append32(file, 0x00010000);
  Append16(file, count);
  Append16(file, static_cast<uint16_t>(power * 16));
  Append16(file, log);
  Append16(file, static_cast<uint16_t>(count * 16 - power * 16));
  size_t offset = 12 + 16 * static_cast<size_t>(count);
  size_t head_offset = 0;
  for (const auto& [tag, data] : tables) {
    file.insert(file.end(), tag.begin(), tag.end());
    Append32(file, Checksum(data));
    Append32(file, static_cast<uint32_t>(offset));
    Append32(file, static_cast<uint32_t>(data.size()));
    if (tag == "head") head_offset = offset;
    offset += (data.size() + 3) / 4 * 4;
  }
  for (const auto& [tag, data] : tables) {
    file.insert(file.end(), data.begin(), data.end());
    while (file.size() % 4 != 0) file.push_back(0);
  }
  Put32(file, head_offset + 8, 0xB1B0AFBAu - Checksum(file));
  return cut;
}

std::string PostScriptName(const Font& font) {
  const Bytes& name = font.Table("name");
  const uint16_t count = U16(name, 2);
  const uint16_t strings = U16(name, 4);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t record = 6 + 12 * static_cast<size_t>(i);
    if (U16(name, record + 6) != 6) continue;  // the PostScript name
    const uint16_t platform = U16(name, record);
    const uint16_t length = U16(name, record + 8);
    const size_t at = strings + U16(name, record + 10);
    std::string text;
    for (size_t j = 0; j < length; j += platform == 1 ? 1 : 2) {
      text += static_cast<char>(platform == 1 ? name.at(at + j) : name.at(at + j + 1));
    }
    return text;
  }
  throw std::runtime_error("the font has no PostScript name");
}

void Write(const std::string& path, const std::string& variable, const Font& font) {
  const Cut cut = CutFont(font);
  const Bytes& head = font.Table("head");
  const Bytes& hhea = font.Table("hhea");
  const Bytes& post = font.Table("post");
  const Bytes& os2 = font.Table("OS/2");
  const uint16_t advance = U16(font.Table("hmtx"), 0);
  // The cap height of OS/2 version 2 and later, else the top of H.
  int16_t cap_height = U16(os2, 0) >= 2 ? S16(os2, 88) : 0;
  if (cap_height == 0) cap_height = S16(GlyphData(font, font.GlyphOf(U'H')), 8);
  std::ostringstream out;
  out << "// Made by selfdoc-fontgen from " << PostScriptName(font) << ": do not edit.\n"
      << "#include \"pc/pdf/printer_font.h\"\n\nnamespace selfdoc {\n\nnamespace {\n\n"
      << "SELFDOC_PRINTER_FONT_BYTES const uint8_t kData[] = {";
  for (size_t i = 0; i < cut.file.size(); ++i) {
    out << (i % 20 == 0 ? "\n    " : " ") << static_cast<int>(cut.file[i]) << ",";
  }
  out << "};\n\n}  // namespace\n\nextern const PrinterFont " << variable << " = {\n"
      << "    \"" << PostScriptName(font) << "\",\n    kData,\n    sizeof kData,\n    {";
  for (int code = 0; code < 256; ++code) {
    out << (code % 16 == 0 ? "\n     " : " ") << cut.glyphs[code] << ",";
  }
  out << "},\n    " << U16(head, 18) << ",\n    " << advance << ",\n    " << S16(hhea, 4)
      << ",\n    " << S16(hhea, 6) << ",\n    " << cap_height << ",\n    {" << S16(head, 36) << ", "
      << S16(head, 38) << ", " << S16(head, 40) << ", " << S16(head, 42) << "},\n    "
      << S16(post, 8) << ",\n    " << S16(post, 10) << ",\n    " << U16(os2, 4) << "};\n\n"
      << "}  // namespace selfdoc\n";
  std::ofstream file(path, std::ios::binary);
  file << out.str();
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: selfdoc-fontgen FONT.ttf VARIABLE OUTPUT.cpp\n");
    return 2;
  }
  try {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the font");
    Font font(Bytes(std::istreambuf_iterator<char>(in), {}));
    Write(argv[3], argv[2], font);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "selfdoc-fontgen: %s: %s\n", argv[1], e.what());
    return 1;
  }
  return 0;
}
