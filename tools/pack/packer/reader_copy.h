// The reader that a packing copies, and the copy carrying the new document in place of
// the reader's own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "packer/pack_args.h"
#include "packer/source_text.h"

namespace selfdoc::pack {

// A reader's executable and its file mode.
struct ReaderCopy {
  std::string path;
  std::vector<uint8_t> exe;
  mode_t mode;
};

// The reader to copy: --reader, or the one --target names beside selfdoc-pack at
// `self_path`. Throws ToolError (exit 2) when it cannot be read.
ReaderCopy ReadReader(const PackArgs& p, const std::string& self_path);

// The reader carrying the converted document in place of its own.
ReaderCopy ReaderWith(const ConvertedText& converted, const PackArgs& p,
                      const std::string& self_path);

// Whether `exe` is a Windows program: an MZ file whose header leads to the PE signature.
bool IsWindowsProgram(const std::vector<uint8_t>& exe);

// A warning when `exe` is a Windows program not named .exe, or a page not named .html.
void WarnOfExtension(const std::vector<uint8_t>& exe, const std::string& output, std::ostream& err);

// A warning when `exe` is a DOS program and `output` no name that DOS can start it by.
void WarnOfDosName(const std::vector<uint8_t>& exe, const std::string& output, std::ostream& err);

}  // namespace selfdoc::pack
