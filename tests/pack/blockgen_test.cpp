// selfdoc-blockgen: the C++ source of the built-in document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>

#include "document/document_block.h"
#include "pack_test_support.h"

namespace selfdoc::pack {
namespace {

using testing::Bytes;
using testing::RunBlockgenTool;
using testing::ScratchDir;

// The byte values of the initialiser, in order.
std::vector<uint8_t> InitialiserBytes(const std::string& source) {
  // The scan starts at the definition, so hex numbers in the text above it cannot count. If the
  // name is missing, find gives npos and substr throws, which fails the test.
  const std::string body = source.substr(source.find("kBuiltInDocument = {"));
  std::vector<uint8_t> bytes;
  // Exactly two upper-case digits are wanted. A byte printed as 0x0d would be passed over, and the
  // comparison with the block would then fail.
  const std::regex hex("0x([0-9A-F]{2})");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), hex); it != std::sregex_iterator();
       ++it) {
    bytes.push_back(static_cast<uint8_t>(std::stoi((*it)[1].str(), nullptr, 16)));
  }
  return bytes;
}

TEST(Blockgen, SourceDefinesTheBlockByteForByte) {
  const std::vector<uint8_t> block = EncodeBlock(Bytes("#T\rhello\r"), {0x01, 0x02, 0x03});
  const std::string source = GenerateBlockSource(block, "manual.txt");
  EXPECT_NE(source.find("#include \"programs/builtin_document.h\"\n"), std::string::npos);
  EXPECT_NE(source.find("const selfdoc::DocumentBlock selfdoc::kBuiltInDocument = {"),
            std::string::npos);
  EXPECT_EQ(InitialiserBytes(source), block);
}

TEST(Blockgen, WritesTheSourceOnlyForAGoodDocumentAndOnlyWhenItChanges) {
  ScratchDir dir;
  // {>2} points at the second line, "there". In the decoded text below it has become the byte 0x0F
  // followed by a hidden 2.
  const std::string manual = dir.Write("manual.txt", "*1{>2}* Go\nthere\n");
  const std::string out = dir.Path("gen/builtin_document.cpp");

  const testing::ToolRun first =
      RunBlockgenTool({"--title", "Manual", "--output", "file", "--scheme", "1", manual, out});
  ASSERT_EQ(first.code, 0) << first.err;
  const std::vector<uint8_t> block = InitialiserBytes(dir.Read("gen/builtin_document.cpp"));
  ASSERT_EQ(block.size(), kDocumentBlockSize);
  // The generated bytes are the block alone, so it is decoded from offset 0 without searching for
  // its marker.
  const DecodedBlock decoded = DecodeBlock(block, 0, "generated");
  // The literal is cut after \x06 and \x0F because a hex escape swallows the hex digits that
  // follow it: \x061 would be a single escape.
  EXPECT_EQ(testing::Text(decoded.text),
            "fManual\r\x06"
            "1\x0F"
            "2\x05 Go\rthere\r");
  EXPECT_EQ(decoded.attributes, (Attributes{0x80, 0x07, 0x0C}));

  struct stat before {
  }, after{};
  ASSERT_EQ(stat(out.c_str(), &before), 0);
  ASSERT_EQ(
      RunBlockgenTool({"--title", "Manual", "--output", "file", "--scheme", "1", manual, out}).code,
      0);
  ASSERT_EQ(stat(out.c_str(), &after), 0);
  // A source renamed into place would have a new inode number, so an equal number shows that the
  // second run kept the first file.
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced

  // A manual that breaks a rule fails the build and leaves the old source alone.
  const std::string old_source = dir.Read("gen/builtin_document.cpp");
  // The manual now has one line, so target 3 lies outside it. The message points at column 2,
  // where the brace opens.
  dir.Write("manual.txt", "1{>3}\n");
  const testing::ToolRun bad = RunBlockgenTool({manual, out});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("manual.txt:1:2: error: menu target 3"), std::string::npos) << bad.err;
  EXPECT_NE(bad.err.find("the built-in document was not generated"), std::string::npos);
  EXPECT_EQ(dir.Read("gen/builtin_document.cpp"), old_source);

  // Exit code 2 stands for a wrong command line, 1 above for a document that breaks a rule.
  EXPECT_EQ(RunBlockgenTool({manual}).code, 2);
  EXPECT_EQ(RunBlockgenTool({"--bogus", manual, out}).code, 2);
}

}  // namespace
}  // namespace selfdoc::pack
