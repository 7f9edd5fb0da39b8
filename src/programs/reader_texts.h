// What a reader says on its command line, written once for every reader that has one
// (the terminal's and the Windows console's): --help, --version and the refusal of an
// adapter setting. The texts differ only where the platforms do, in a ReaderPlatform.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document_block.h"
#include "pc/machine/video_adapter.h"

namespace selfdoc {

// The texts of one platform.
struct ReaderPlatform {
  const char* screen;         // what shows the PC's screen: "terminal", "console"
  const char* run_it;         // how the recipient of a packed reader reads it: a paragraph
  const char* printer;        // the SELFDOC_PRINTER entry of the settings
  const char* more_settings;  // settings of this platform alone, or ""
  const char* exit_status;    // a paragraph
  const char* manual;         // where the manual's reader points to more: a paragraph
  const char* stock_name;     // the name the reader is built with
};
extern const ReaderPlatform kTerminalReader;
extern const ReaderPlatform kWindowsReader;

enum class InfoRequest { kNone, kHelp, kVersion };

// --help or --version as the only argument; anything else is the PC's command tail.
InfoRequest InfoRequestOf(const std::vector<std::string>& args);

// The title line of the block as the screen shows it, in UTF-8, without trailing
// blanks; empty when the block has none.
std::string TitleOf(const DocumentBlock& block);

// The usage of `program` (the name it was started as), which carries `block` as built:
// the reader of the manual, which names where to read more.
std::string UsageText(const std::string& program, const DocumentBlock& block,
                      const ReaderPlatform& platform);
// The usage of a reader that selfdoc-pack made, for the person who received it: what
// the file is, its title, the keys; printing only when the document allows it.
std::string PackedReaderUsageText(const std::string& program, const DocumentBlock& block,
                                  const ReaderPlatform& platform);
// --help: UsageText while `block` is the one the reader was built with (its digest is
// `built_in_digest`), PackedReaderUsageText once the packer put another in its place.
std::string HelpText(const std::string& program, const DocumentBlock& block,
                     uint64_t built_in_digest, const ReaderPlatform& platform);
// --version: the version alone for the reader under its own name, else after the name.
std::string VersionText(const std::string& program, const ReaderPlatform& platform);

// The adapter that the SELFDOC_ADAPTER setting asks for: a VGA when it is unset (null)
// or empty. A value that names no adapter gives a VGA too, and in `warning` the line to
// tell on standard error before the screen is taken over (empty otherwise).
Adapter AdapterFromSetting(const char* value, std::string& warning);

}  // namespace selfdoc
