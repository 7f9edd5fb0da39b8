// A packed reader, run on the test PC: what the author wrote is what the reader shows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "pack_test_support.h"
#include "programs/test/harness.h"

namespace selfdoc::pack {
namespace {

using testing::Bytes;
using testing::FakeReader;
using testing::RunPackTool;
using testing::ScratchDir;

// The block of the reader file `exe`, as the program would hold it.
std::unique_ptr<DocumentBlock> LoadBlock(const std::string& exe) {
  const std::vector<uint8_t> bytes = Bytes(exe);
  const size_t offset = LocateBlock(bytes, "reader");
  auto block = std::make_unique<DocumentBlock>();
  std::memcpy(block.get(), bytes.data() + offset, sizeof(DocumentBlock));
  return block;
}

std::string Filler(int lines) {
  std::string s;
  for (int k = 0; k < lines; ++k) s += "filler " + std::to_string(k) + "\n";
  return s;
}

class PackedReader : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("selfdoc", FakeReader(), 0755); }

  // Packs `source` with `options` and returns the new reader's block.
  std::unique_ptr<DocumentBlock> PackSource(const std::string& source,
                                            std::vector<std::string> options) {
    const std::string input = dir.Write("doc.txt", source);
    options.insert(options.end(), {input, "-o", dir.Path("reader")});
    const testing::ToolRun run = RunPackTool(options, dir.Path("selfdoc-pack"));
    EXPECT_EQ(run.code, 0) << run.err;
    return LoadBlock(dir.Read("reader"));
  }

  ScratchDir dir;
};

TEST_F(PackedReader, ShowsTitleGlyphsAndHighlightsAndJumpsByLabel) {
  const std::string source =
      "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Caf\xC3\xA9 *cr\xC3\xA8me*\n"  // ╔═╗ Café *crème*
      "  *1{>drinks}.* Drinks\n"
      "  *2{>food}.* Food\n" +
      Filler(30) + "_Drinks_{#drinks}\n" +  // line 34
      Filler(30) + "~Food~{#food}\n";       // line 65
  ReaderRun run(PackSource(source, {"--title", "Men\xC3\xBC", "--output", "print"}));
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(1), "Men\x81");
  EXPECT_EQ(run.Trimmed(2), "\xC9\xCD\xBB Caf\x82 cr\x8Ame");
  EXPECT_EQ(run.Attr(1, 2), kDeliveredNormalAttr);
  EXPECT_EQ(run.Attr(9, 2), kDeliveredNormalAttr);      // the blank before the emphasis
  EXPECT_EQ(run.Attr(10, 2), kDeliveredHighlightAttr);  // "crème"
  EXPECT_EQ(run.Trimmed(3), "  1. Drinks");
  EXPECT_EQ(run.Attr(3, 3), kDeliveredHighlightAttr);
  EXPECT_EQ(run.Attr(6, 3), kDeliveredNormalAttr);

  ReaderRun second(PackSource(source, {"--title", "Men\xC3\xBC"}));
  second.pc.Type("2");
  ASSERT_FALSE(second.Run());
  EXPECT_EQ(second.Trimmed(2), "Food");

  ReaderRun first(PackSource(source, {}));
  first.pc.Type("1");
  ASSERT_FALSE(first.Run());
  EXPECT_EQ(first.Trimmed(1), "");
  EXPECT_EQ(first.Trimmed(2), "Drinks");
  EXPECT_EQ(first.Trimmed(3), "filler 0");
}

TEST_F(PackedReader, CarriesTheChosenColours) {
  ReaderRun run(PackSource("Plain *bright*\n", {"--colours", "4F,1E,70"}));
  ASSERT_FALSE(run.Run());
  EXPECT_EQ(run.Trimmed(2), "Plain bright");
  EXPECT_EQ(run.Attr(1, 2), 0x1E);
  EXPECT_EQ(run.Attr(7, 2), 0x70);
  EXPECT_EQ(run.Attr(1, 25), 0x4F);
}

}  // namespace
}  // namespace selfdoc::pack
