// The web page reader as the packer sees it: the module in base64 inside the page, the
// document block inside the module.
#include "packer/web_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack_test_support.h"

namespace selfdoc::pack {
namespace {

using testing::Bytes;
using testing::FakeReader;
using testing::RunPackTool;
using testing::ScratchDir;
using testing::Text;

// The byte lists have lengths 0, 1, 2, 3, 4 and 256, so every remainder of division by 3 occurs,
// and with it both kinds of padding and none.
TEST(Base64, EncodesAndDecodesEveryLengthAndByte) {
  std::vector<uint8_t> all;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  const std::vector<std::vector<uint8_t>> inputs = {
      {}, {0xFF}, {0xFF, 0x00}, {1, 2, 3}, {'M', 'a', 'n', 'y'}, all};
  for (const auto& input : inputs) {
    std::vector<uint8_t> back;
    const std::string text = Base64Encode(input);
    EXPECT_EQ(text.size() % 4, 0u);
    ASSERT_TRUE(Base64Decode(text, back)) << text;
    EXPECT_EQ(back, input) << text;
  }
  EXPECT_EQ(Base64Encode(Bytes("Man")), "TWFu");
  // Two bytes are 16 bits: 010011 010110 0001, filled up with two zero bits, gives T, W, E, and
  // one = completes the group of four.
  EXPECT_EQ(Base64Encode(Bytes("Ma")), "TWE=");
  std::vector<uint8_t> bytes;
  // The decoder skips line ends and spaces, and accepts padding here because it closes the last
  // group.
  ASSERT_TRUE(Base64Decode("TW\nFu TWE=", bytes));
  EXPECT_EQ(Text(bytes), "ManMa");
}

TEST(Base64, RefusesWhatIsNotBase64) {
  // In turn: a group one character short, data after padding, padding after a full group, a lone
  // character, a character outside the alphabet, and more padding than a group can take.
  for (const char* text : {"TWF", "TW=u", "TWFu=", "T", "TW!u", "TWE==="}) {
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(Base64Decode(text, bytes)) << text;
  }
}

// A page as the build writes it: HTML around the module element.
std::string FakePage(const std::string& module_text) {
  // The doctype is exactly 15 characters long; tests that need their own head cut it off with
  // page.substr(15) and put their own opening in front.
  return std::string("<!DOCTYPE html><html><body><p>before</p>\n") + kModuleElementStart +
         module_text + kModuleElementEnd + "\n<script>after()</script></body></html>\n";
}

// Unsigned LEB128, the form WebAssembly uses for counts and sizes: seven bits a byte, lowest
// first, the high bit set while more follow. 300 gives AC 02. The loop tests at its end, so that 0
// still gives one byte.
std::string Number(size_t value) {
  std::string bytes;
  do {
    const uint8_t low = value & 0x7F;
    value >>= 7;
    // The value is already shifted here, so it is nonzero exactly when another byte must follow.
    bytes += static_cast<char>(value ? low | 0x80 : low);
  } while (value);
  return bytes;
}

// A WebAssembly module whose data section holds `segments`, each placed by a constant.
std::string ModuleWithData(const std::vector<std::string>& segments) {
  std::string data = Number(segments.size());
  for (const std::string& segment : segments) {
    // The length is given because the literal begins with a zero byte, at which a plain C string
    // would end. The bytes are the flag for an active segment, i32.const, its operand 11, and the
    // end opcode, which is also 0x0B.
    data += std::string("\0\x41\x0B\x0B", 4);  // active, at i32.const 11
    data += Number(segment.size()) + segment;
  }
  const std::string type_section("\x01\x01\x00", 3);  // an empty section before it
  // The eight bytes are the magic number and version 1. Section id 0x0B is the data section; its
  // size counts the segment count and all segment headers, which is why the data is put together
  // first.
  return std::string("\0asm\x01\0\0\0", 8) + type_section + "\x0B" + Number(data.size()) + data;
}

std::string FakeModule(const std::string& text) {
  // The reader is the second segment, so finding the block's segment means stepping over another
  // one first.
  return ModuleWithData({"code", FakeReader(text)});
}

// Gives each test a scratch directory with a built-in web reader and a small document. The page
// text is kept as written, so that tests can compare a packed copy with it byte by byte.
class WebPageReader : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.Path("web"));
    page = FakePage(Base64Encode(Bytes(FakeModule("#Built-in\rHello\r"))));
    dir.Write("web/selfdoc.html", page);
    input = dir.Write("doc.txt", "Box \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n");
    // The web reader is looked up as web/selfdoc.html beside this path, so a test that rewrites
    // that file changes what --target web packs into.
    self = dir.Path("selfdoc-pack");
  }

  testing::ToolRun Pack(std::vector<std::string> args) { return RunPackTool(args, self); }

  ScratchDir dir;
  std::string page, input, self;
};

// A page is opened by a browser for its .html name: another name is warned about.
TEST_F(WebPageReader, APageWithoutItsExtensionIsWarnedAbout) {
  const testing::ToolRun bare = Pack({input, "-o", dir.Path("guide"), "--target", "web"});
  ASSERT_EQ(bare.code, 0) << bare.err;
  EXPECT_EQ(bare.err, "selfdoc-pack: warning: " + dir.Path("guide") +
                          " does not end in .html, so a browser may not open it as a page; name "
                          "it such as " +
                          dir.Path("guide") + ".html\n");
  // The short extension in capitals counts as a page name too, so nothing at all is printed as an
  // error.
  EXPECT_EQ(Pack({input, "-o", dir.Path("guide.HTM"), "--target", "web"}).err, "");
}

TEST_F(WebPageReader, PackingReplacesTheBlockInsideThePagesModule) {
  const testing::ToolRun run = Pack({input, "-o", dir.Path("doc.html"), "--target", "web"});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string copy = dir.Read("doc.html");
  // Everything around the module stays as it was; the module keeps its size.
  ASSERT_EQ(copy.size(), page.size());
  // Offsets found in the original page hold for the copy as well, since the sizes are equal and
  // only the base64 between the two marks may differ.
  const size_t start = page.find(kModuleElementStart);
  EXPECT_EQ(copy.substr(0, start), page.substr(0, start));
  const size_t end = page.find(kModuleElementEnd, start);
  EXPECT_EQ(copy.substr(end), page.substr(end));
  const std::vector<uint8_t> module = PageModule(Bytes(copy), "doc.html");
  EXPECT_EQ(Text(DecodeBlock(module, LocateBlock(module, "m"), "m").text),
            "Box \xC9\xCD\xBB\r");  // the box corners in code page 437

  // Extracting turns the code page bytes back into UTF-8 and the stored \r into \n, so the input
  // comes back exactly.
  const testing::ToolRun extract = Pack({"--extract", dir.Path("doc.html")});
  ASSERT_EQ(extract.code, 0) << extract.err;
  EXPECT_EQ(extract.out, "Box \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n");
}

TEST_F(WebPageReader, PackingWritesTheTitleDescriptionAndTextIntoThePage) {
  const std::string places =
      "<title>selfdoc</title><meta name=\"description\" content=\"\">"
      "<noscript><pre id=\"selfdoc-text\"></pre></noscript>";
  dir.Write("web/selfdoc.html", "<html><head>" + places + "</head>" + page.substr(15));
  dir.Write("doc.txt", "Sand & sea\n\nThe <b> tag.\n");
  const testing::ToolRun run = Pack({dir.Path("doc.txt"), "-o", dir.Path("doc.html"), "--target",
                                     "web", "--title", "Caf\xC3\xA9 <menu> & \"more\""});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string copy = dir.Read("doc.html");
  // Only the head is compared. The title, the description, which is the text's first line, and the
  // full text must each be escaped, or the <b> and the quotes would be read as markup.
  EXPECT_EQ(copy.substr(0, copy.find("</head>")),
            "<html><head><title>Caf\xC3\xA9 &lt;menu&gt; &amp; &quot;more&quot;</title>"
            "<meta name=\"description\" content=\"Sand &amp; sea\">"
            "<noscript><pre id=\"selfdoc-text\">Sand &amp; sea\n\nThe &lt;b&gt; tag.\n</pre>"
            "</noscript>");
  const testing::ToolRun extract = Pack({"--extract", dir.Path("doc.html")});
  ASSERT_EQ(extract.code, 0) << extract.err;
  // The unescaped ampersand shows that the text comes from the block in the module and not from
  // the escaped copy in the page.
  EXPECT_NE(extract.out.find("Sand & sea"), std::string::npos) << extract.out;
}

TEST_F(WebPageReader, LangNamesThePagesLanguageWhichIsEnglishWithoutIt) {
  dir.Write("web/selfdoc.html", "<html lang=\"en\"><head></head>" + page.substr(15));
  struct Case {
    std::vector<std::string> args;
    const char* root;  // the page's root element, or nullptr where packing is refused
  };
  const Case cases[] = {
      {{}, "<html lang=\"en\">"},
      {{"--lang", "de"}, "<html lang=\"de\">"},
      {{"--lang", "pt-BR"}, "<html lang=\"pt-BR\">"},
      {{"--lang=zh-Hant-TW"}, "<html lang=\"zh-Hant-TW\">"},
      {{"--lang", "de\" onload=\"x"}, nullptr},  // no language tag: nothing written
      {{"--lang", "e"}, nullptr},
      {{"--lang", "en-"}, nullptr},
      {{"--lang", ""}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // An output left by the case before would make the check that a refused run writes nothing
    // fail.
    std::filesystem::remove(dir.Path("doc.html"));
    std::vector<std::string> args = {input, "-o", dir.Path("doc.html"), "--target", "web"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testing::ToolRun run = Pack(args);
    if (c.root == nullptr) {
      EXPECT_EQ(run.code, 2);
      EXPECT_NE(run.err.find("--lang"), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(dir.Path("doc.html")));
      continue;
    }
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(dir.Read("doc.html").substr(0, std::string(c.root).size()), c.root);
  }
  // A reader that is no web page has no language to set.
  dir.Write("plain-reader", FakeReader("#Built-in\rHello\r"));
  const testing::ToolRun plain =
      Pack({input, "-o", dir.Path("doc"), "--reader", dir.Path("plain-reader"), "--lang", "de"});
  EXPECT_EQ(plain.code, 2);
  EXPECT_NE(plain.err.find("--lang sets the language of a web page reader"), std::string::npos)
      << plain.err;
}

TEST_F(WebPageReader, OtherIdsThatBeginAsTheModulesDoAreNoSecondMark) {
  // One id is quoted and goes on after a hyphen, the other is unquoted and one letter longer: the
  // mark must match the whole id value, not its beginning.
  dir.Write("notes.html", "<div id=\"selfdoc-module-notes\">x</div><p id=selfdoc-modules>" + page);
  const testing::ToolRun extract = Pack({"--extract", dir.Path("notes.html")});
  EXPECT_EQ(extract.code, 0) << extract.err;
  EXPECT_EQ(extract.out, "Hello\n");
}

TEST_F(WebPageReader, UnusablePagesAreRefused) {
  struct Case {
    std::string page;
    const char* message;
  };
  // Both modules are complete and hold a block, so a page with the two can be refused only for its
  // second mark, not for a broken module.
  const std::string decoy = Base64Encode(Bytes(FakeModule("#Decoy\rNot this one\r")));
  const std::string real = Base64Encode(Bytes(FakeModule("#Real\rThe one the browser runs\r")));
  const std::string decoy_in_comment =
      std::string("<!-- ") + kModuleElementStart + decoy + kModuleElementEnd + " -->";
  // The split case cuts the reader after 20000 bytes, which puts the second segment's header in
  // the middle of the block. The last case declares a data section of 5 bytes, a count and 4 more,
  // so the rest of the reader lies outside it and is no valid section.
  const Case cases[] = {
      // A browser skips the comment and runs the second module.
      {decoy_in_comment + FakePage(real), "marks a module more than once"},
      // The element the browser finds first is written with its attributes the other way
      // round; the packer's own spelling of it is only in a comment.
      {"<script type=\"application/wasm\" ID = 'selfdoc-module'>" + real + "</script>" +
           decoy_in_comment,
       "marks a module more than once"},
      {std::string("<html>") + kModuleElementStart + "AGFzbQ", "module element is not closed"},
      {FakePage("not base64!"), "holds no WebAssembly module"},
      {FakePage(Base64Encode(Bytes("plain bytes, no module"))), "holds no WebAssembly module"},
      {FakePage(Base64Encode(Bytes(ModuleWithData({"no block"})))), "no document block"},
      // The block's bytes in two segments: replacing them would overwrite the second
      // segment's header.
      {FakePage(Base64Encode(
           Bytes(ModuleWithData({FakeReader().substr(0, 20000), FakeReader().substr(20000)})))),
       "does not lie inside one data segment"},
      {FakePage(Base64Encode(Bytes(std::string("\0asm\x01\0\0\0\x0B\x05\x01", 11) + FakeReader()))),
       "does not parse as WebAssembly"},
  };
  // Every page is tried both as a document to extract from and as a reader to pack into, since
  // both ways have to find the module. No case may create out.html, so it needs no removal between
  // them.
  for (const Case& c : cases) {
    dir.Write("bad.html", c.page);
    const testing::ToolRun extract = Pack({"--extract", dir.Path("bad.html")});
    EXPECT_EQ(extract.code, 2) << c.message;
    EXPECT_NE(extract.err.find(c.message), std::string::npos) << extract.err;
    const testing::ToolRun pack =
        Pack({input, "-o", dir.Path("out.html"), "--reader", dir.Path("bad.html")});
    EXPECT_EQ(pack.code, 2) << c.message;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.html")));
  }
}

}  // namespace
}  // namespace selfdoc::pack
