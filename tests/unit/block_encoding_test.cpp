/*
 * Checks that encoding a document into its block and decoding it again agree, first at fixed byte
 * offsets and then at the limits of the length field. The first test encodes a short text, looks
 * at the struct as plain bytes and decodes the same block. The second writes the two length bytes
 * by hand, so decoding is tested there without the encoder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "document/block_encoding.h"

namespace selfdoc {
namespace {

// The block's bytes as the format lays them out: the length field at 0 (text length + 1,
// little-endian), the text from 8, the three attributes at 30008.
TEST(BlockEncoding, WritesTheFormatsBytesAndReadsThemBack) {
  const auto block = std::make_unique<DocumentBlock>();
  const std::string text = "#Title\rbody\r";
  EncodeDocumentBlock(*block, reinterpret_cast<const uint8_t*>(text.data()),
                      static_cast<uint16_t>(text.size()), 0x70, 0x1E, 0x1F);
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.get());
  EXPECT_EQ(bytes[0], text.size() + 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 8), text.size()), text);
  EXPECT_EQ(bytes[8 + text.size()], ' ');  // the filler
  EXPECT_EQ(bytes[30008], 0x70);
  EXPECT_EQ(bytes[30009], 0x1E);
  EXPECT_EQ(bytes[30010], 0x1F);

  DocumentBlockContents contents;
  ASSERT_TRUE(DecodeDocumentBlock(*block, contents));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(contents.Text), contents.TextLength), text);
  EXPECT_EQ(contents.StatusAttr, 0x70);
  EXPECT_EQ(contents.NormalAttr, 0x1E);
  EXPECT_EQ(contents.HighlightAttr, 0x1F);
}

TEST(BlockEncoding, ALengthFieldOutsideTheBlockHoldsNoDocument) {
  struct Case {
    uint16_t field;
    bool usable;
    uint16_t text_length;
  };
  // The field is one more than the text length: 1 is an empty text, 30001 a text of 30000 bytes. A
  // field of 0 would mean a length below zero.
  const Case cases[] = {{0, false, 0},        {1, true, 0},      {2, true, 1},
                        {30001, true, 30000}, {30002, false, 0}, {0xFFFF, false, 0}};
  const auto block = std::make_unique<DocumentBlock>();
  for (const Case& c : cases) {
    // Low byte first: 30001 is 0x7531, stored as 0x31 and then 0x75.
    block->DocLengthBytes[0] = static_cast<uint8_t>(c.field & 0xFF);
    block->DocLengthBytes[1] = static_cast<uint8_t>(c.field >> 8);
    DocumentBlockContents contents;
    EXPECT_EQ(DecodeDocumentBlock(*block, contents), c.usable) << c.field;
    if (c.usable) {
      EXPECT_EQ(contents.TextLength, c.text_length) << c.field;
    }
  }
}

}  // namespace
}  // namespace selfdoc
