/*
 * Sends print bytes through a PrintInterpreter into a PdfPrintout and judges the finished PDF from
 * outside, with the poppler command line tools. One test renders a page to grey pixels and checks
 * which edges of its cell each box-drawing glyph reaches; the other reads back page count, paper
 * size and text. Both work in a temporary directory that their fixture makes and removes. The
 * choice of paper from a locale name is tested without a PDF.
 */
#include "pc/pdf/pdf_printout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace selfdoc {
namespace {

namespace fs = std::filesystem;

// The territory decides, not the language: US, CA, MX and PH give Letter, whatever encoding or @
// part follows. It must match whole, so en_USA stays A4, as do a null locale and C, which name
// none.
TEST(PdfPrintoutTest, PaperOfTheLocale) {
  struct Case {
    const char* locale;
    Paper paper;
  };
  const Case cases[] = {
      {nullptr, Paper::kA4},     {"C", Paper::kA4},
      {"C.UTF-8", Paper::kA4},   {"de_DE.UTF-8", Paper::kA4},
      {"en_GB", Paper::kA4},     {"en_US.UTF-8", Paper::kLetter},
      {"en_US", Paper::kLetter}, {"fr_CA.UTF-8@euro", Paper::kLetter},
      {"es_MX", Paper::kLetter}, {"en_PH.ISO-8859-1", Paper::kLetter},
      {"en_USA", Paper::kA4},    {"pt_BR.UTF-8", Paper::kA4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaperOfLocale(c.locale), c.paper) << (c.locale ? c.locale : "(none)");
  }
}

// The PDF of a print run's bytes.
std::string PdfOf(const std::string& run, Paper paper) {
  PdfPrintout printout(paper);
  PrintInterpreter printer(printout);
  printer.Feed(reinterpret_cast<const uint8_t*>(run.data()), run.size());
  printer.Finish();
  return printout.File();
}

class RenderedPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A missing tool fails the test instead of skipping it, so a run without poppler cannot look
    // like a pass.
    if (std::system("command -v pdftoppm >/dev/null") != 0) {
      GTEST_FAIL() << "pdftoppm is missing (scripts/deps --tests installs poppler-utils)";
    }
    char pattern[] = "/tmp/selfdoc-pdf-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Page 1 of the PDF in grey at `dpi`: width, height and a byte a pixel (0 black).
  struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool Dark(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] < 160; }
  };
  Image Render(const std::string& pdf, int dpi) {
    const fs::path file = dir_ / "page.pdf";
    // The temporary stream closes at the end of this statement, so the file is written out before
    // pdftoppm opens it.
    std::ofstream(file, std::ios::binary) << pdf;
    const std::string command = "pdftoppm -gray -singlefile -f 1 -r " + std::to_string(dpi) + " " +
                                file.string() + " " + (dir_ / "page").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir_ / "page.pgm", std::ios::binary);
    std::string magic;
    int maximum = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maximum;
    // One whitespace byte separates the PGM header from the pixels; left in, it would shift them
    // all by one. The buffer iterator then reads raw bytes, where >> would skip those that look
    // like blanks.
    in.get();
    EXPECT_EQ(magic, "P5");
    image.pixels.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height);
    return image;
  }

  fs::path dir_;
};

// The box-drawing characters print as the PC's screen draws them: each line of a glyph
// reaches the edges of its cell that the screen's glyph reaches (left, right, up,
// down), and no other, so that a drawing's lines join across cells and lines.
TEST_F(RenderedPdfTest, BoxDrawingJoinsAsOnTheScreen) {
  const std::vector<std::string> drawing = {
      "\xDA\xC4\xC2\xC4\xBF \xC9\xCD\xCB\xCD\xBB \xDB",  // ┌─┬─┐ ╔═╦═╗ █
      "\xB3 \xB3 \xB3 \xBA \xBA \xBA",                   // │ │ │ ║ ║ ║
      "\xC3\xC4\xC5\xC4\xB4 \xCC\xCD\xCE\xCD\xB9",       // ├─┼─┤ ╠═╬═╣
      "\xC0\xC4\xC1\xC4\xD9 \xC8\xCD\xCA\xCD\xBC",       // └─┴─┘ ╚═╩═╝
  };
  // The arms of the screen's glyphs: L, R, U, D.
  auto arms = [](uint8_t code) -> std::string {
    switch (code) {
      case 0xC4:
      case 0xCD:
        return "LR";
      case 0xB3:
      case 0xBA:
        return "UD";
      case 0xDA:
      case 0xC9:
        return "RD";
      case 0xBF:
      case 0xBB:
        return "LD";
      case 0xC0:
      case 0xC8:
        return "RU";
      case 0xD9:
      case 0xBC:
        return "LU";
      case 0xC2:
      case 0xCB:
        return "LRD";
      case 0xC1:
      case 0xCA:
        return "LRU";
      case 0xC3:
      case 0xCC:
        return "RUD";
      case 0xB4:
      case 0xB9:
        return "LUD";
      case 0xC5:
      case 0xCE:
      case 0xDB:
        return "LRUD";
      default:
        return "";
    }
  };
  // ESC C sets the page length, here 0x42 = 66 lines. The literal is split because C is a hex
  // digit and would be taken into \x1B.
  std::string run =
      "\x1B"
      "C\x42";  // 66 lines a page
  for (const std::string& line : drawing) run += line + "\r\n";
  constexpr int kDpi = 200;
  const Image image = Render(PdfOf(run, Paper::kLetter), kDpi);
  ASSERT_EQ(image.width, 8.5 * kDpi);
  // Letter with half an inch around: 80 columns of 6.75 points, 66 lines of 720 / 66.
  const double scale = kDpi / 72.0;
  // At 200 dpi a point is about 2.78 pixels, so a cell is 18.75 wide and about 30.3 high, and the
  // margin is 100.
  const double column = 540.0 / 80 * scale, pitch = 720.0 / 66 * scale, margin = 36 * scale;
  for (size_t line = 0; line < drawing.size(); ++line) {
    for (size_t i = 0; i < drawing[line].size(); ++i) {
      const auto code = static_cast<uint8_t>(drawing[line][i]);
      const std::string expected = arms(code);
      if (expected.empty()) continue;
      // The probes lie just inside the cell, so that a neighbour's line is not taken for this
      // glyph's: column 1 spans 118.75 to 137.5, which gives x0 = 119 and x1 = 135.
      const int x0 = static_cast<int>(margin + i * column) + 1;
      const int x1 = static_cast<int>(margin + (i + 1) * column) - 2;
      const int y0 = static_cast<int>(margin + line * pitch) + 1;
      const int y1 = static_cast<int>(margin + (line + 1) * pitch) - 2;
      auto column_dark = [&](int x) {
        for (int y = y0; y <= y1; ++y) {
          if (image.Dark(x, y)) return true;
        }
        return false;
      };
      auto row_dark = [&](int y) {
        for (int x = x0; x <= x1; ++x) {
          if (image.Dark(x, y)) return true;
        }
        return false;
      };
      // Built in the order L, R, U, D that arms uses, since the two are compared as strings.
      std::string found;
      if (column_dark(x0)) found += 'L';
      if (column_dark(x1)) found += 'R';
      if (row_dark(y0)) found += 'U';
      if (row_dark(y1)) found += 'D';
      EXPECT_EQ(found, expected) << "code " << std::hex << int{code} << " in line " << line
                                 << ", column " << std::dec << i;
    }
  }
}

// ESC E and F switch bold, ESC - with 1 or 0 underline, ESC 4 and 5 italics. The underline codes
// are built with a length of 3 because the second ends in a NUL, where a plain literal would stop.
TEST_F(RenderedPdfTest, PagesOnThePaperAndTheTextCarriesItsUnicode) {
  if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0) {
    GTEST_FAIL() << "pdftotext is missing (scripts/deps --tests installs poppler-utils)";
  }
  // Two pages, the second after a form feed; looks, letters of the upper half and the
  // control codes' glyphs.
  const std::string run =
      "\x1B"
      "C\x28"
      "Caf\x82 \x01\x03 "
      "\x1B"
      "E"
      "bold"
      "\x1B"
      "F"
      " " +
      std::string("\x1B-\x01", 3) + "under" + std::string("\x1B-\0", 3) +
      " \x1B"
      "4"
      "slant"
      "\x1B"
      "5"
      "\r\n\f\xC9\xCD\xBB\r\n";
  const fs::path file = dir_ / "run.pdf";
  for (const Paper paper : {Paper::kA4, Paper::kLetter}) {
    std::ofstream(file, std::ios::binary) << PdfOf(run, paper);
    const std::string info = "pdfinfo " + file.string() + " > " + (dir_ / "info").string();
    ASSERT_EQ(std::system(info.c_str()), 0);
    std::ifstream info_file(dir_ / "info");
    std::string text(std::istreambuf_iterator<char>(info_file), {});
    // pdfinfo pads its columns with blanks, so these go first; the newline in the search keeps 20
    // pages from matching as 2.
    std::erase(text, ' ');
    EXPECT_NE(text.find("Pages:2\n"), std::string::npos) << text;
    EXPECT_NE(text.find(paper == Paper::kA4 ? "595.276x841.89pts(A4)" : "612x792pts(letter)"),
              std::string::npos)
        << text;
  }
  // The loop wrote both papers to the same file, so this reads the Letter one, the last.
  const std::string extract =
      "pdftotext -enc UTF-8 " + file.string() + " " + (dir_ / "text").string();
  ASSERT_EQ(std::system(extract.c_str()), 0);
  std::ifstream text_file(dir_ / "text");
  const std::string text(std::istreambuf_iterator<char>(text_file), {});
  // The changes of look must leave no trace in the text, and the bytes 0x82, 0x01 and 0x03 must
  // come back as é, ☺ and ♥.
  EXPECT_NE(text.find("Café ☺♥ bold under slant"), std::string::npos) << text;
  EXPECT_NE(text.find("╔═╗"), std::string::npos) << text;
}

}  // namespace
}  // namespace selfdoc
