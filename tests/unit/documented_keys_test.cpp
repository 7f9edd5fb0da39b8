// The key table is the one source of the keys: the help box and every reader's --help
// follow it, and the README, the manual and the manual page must name each of its keys.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "commands/key_table.h"
#include "document/block_digest.h"
#include "programs/reader_texts.h"
#include "programs/test/harness.h"

namespace selfdoc {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The manual page's text as it reads: "\-" is a hyphen, font changes are no letters.
std::string RoffText(std::string text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (text.compare(i, 2, "\\f") == 0 && i + 2 < text.size()) {
      plain += ' ';
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return plain;
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// `key` stands in `text` as a word of its own: "j" in "*j*" or "Space, j, Enter", not in
// "jump"; "F1" not in "Shift-F1".
bool NamesKey(const std::string& text, const std::string& key) {
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    const bool starts = at == 0 || !IsWordChar(text[at - 1]);
    const size_t end = at + key.size();
    if (starts && (end == text.size() || !IsWordChar(text[end]))) return true;
  }
  return false;
}

TEST(DocumentedKeys, NamesAreFoundAsWordsOnly) {
  EXPECT_TRUE(NamesKey("| Down, Space, j, Enter |", "j"));
  EXPECT_TRUE(NamesKey("*j*", "j"));
  EXPECT_FALSE(NamesKey("jump", "j"));
  EXPECT_FALSE(NamesKey("Shift-F1", "F1"));
  EXPECT_TRUE(NamesKey(RoffText(".BR End \", \" Ctrl\\-PgDn"), "Ctrl-PgDn"));
}

TEST(DocumentedKeys, TheReadmeTheManualAndTheManualPageNameEveryKey) {
  const std::string root = SELFDOC_SOURCE_DIR;
  const struct {
    const char* path;
    std::string text;
  } documents[] = {
      {"README.md", Contents(root + "/README.md")},
      {"docs/manual.txt", Contents(root + "/docs/manual.txt")},
      {"docs/selfdoc.1", RoffText(Contents(root + "/docs/selfdoc.1"))},
  };
  for (const auto& document : documents) {
    ASSERT_FALSE(document.text.empty()) << document.path;
    for (const KeyBinding& binding : kKeyBindings) {
      for (const KeyName& key : binding.Keys) {
        if (key.Name == nullptr) break;
        EXPECT_TRUE(NamesKey(document.text, key.Name)) << document.path << " does not name the key "
                                                       << key.Name << " (" << binding.Detail << ")";
      }
    }
  }
}

TEST(DocumentedKeys, EveryReadersHelpNamesEveryKey) {
  const auto manual = MakeBlock("pselfdoc: the reader's manual\rbody\r");
  const auto packed = MakeBlock("pGuide\rbody\r");
  for (const ReaderPlatform* platform : {&kTerminalReader, &kWindowsReader}) {
    for (const auto* block : {manual.get(), packed.get()}) {
      const std::string help = HelpText("guide", *block, BlockDigest(*manual), *platform);
      for (const KeyBinding& binding : kKeyBindings) {
        for (const KeyName& key : binding.Keys) {
          if (key.Name == nullptr) break;
          EXPECT_TRUE(NamesKey(help, key.Name)) << platform->screen << ": " << key.Name;
        }
        EXPECT_NE(help.find(binding.Detail), std::string::npos) << binding.Detail;
      }
    }
  }
}

}  // namespace
}  // namespace selfdoc
