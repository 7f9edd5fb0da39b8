// The document block inside a reader's executable: finding it by its marker, reading it
// and writing a new one, and writing files so that no half-written one is ever left.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "document/document_block.h"

namespace selfdoc::pack {

// The block's three default attributes, in the order of the block.
struct Attributes {
  uint8_t status;
  uint8_t normal;
  uint8_t highlight;

  bool operator==(const Attributes&) const = default;
};
Attributes DeliveredAttributes();

// The 30011 bytes of a block holding `text` (at most 30000 bytes): the length, the
// marker, the text, blanks up to the capacity, the attributes.
std::vector<uint8_t> EncodeBlock(const std::vector<uint8_t>& text, Attributes attributes);

struct DecodedBlock {
  std::vector<uint8_t> text;
  Attributes attributes;
};

// Reads the block at `offset` of `file`. Throws ToolError (unusable reader) when its
// length field does not fit the block.
DecodedBlock DecodeBlock(const std::vector<uint8_t>& file, size_t offset,
                         const std::string& file_name);

// Offsets of every block marker (the length byte 5 and "ZZZZZ") in `bytes`.
std::vector<size_t> FindMarkers(const std::vector<uint8_t>& bytes);

// The offset of the one document block of a reader. Throws ToolError (unusable reader)
// when there is no marker, more than one, or too little room for a block.
size_t LocateBlock(const std::vector<uint8_t>& file, const std::string& file_name);

// How much of a file is read at most, and how a larger one is refused.
struct FileLimit {
  size_t bytes;
  int exit_code;
  const char* why;  // ends the refusal "x: more than N bytes, ..."
};

// A document's input: no source text of a document that fits a reader comes near this.
inline constexpr FileLimit kDocumentInputLimit = {
    32 * size_t{kDocCapacity}, 1, "far more than a source text of a document of 30000 bytes takes"};
// The same for a text to pack into one reader, whose refusal names the way to pack it.
inline constexpr FileLimit kPackInputLimit = {
    kDocumentInputLimit.bytes, kDocumentInputLimit.exit_code,
    "far more than a source text of a document of 30000 bytes takes; --split packs a text "
    "of up to 4194304 bytes as several readers"};
// The input of --split, which becomes as many readers as it needs: a project's whole
// changelog or a long manual fits; the packer's memory, linear in the input, stays bounded.
inline constexpr FileLimit kSplitInputLimit = {
    size_t{4} << 20, 1, "far more than a source text of a set of readers takes"};
static_assert(kSplitInputLimit.bytes == 4194304, "kPackInputLimit's refusal names it");
// A reader's executable, and any other file the tools read.
inline constexpr FileLimit kProgramFileLimit = {256u << 20, 2, "far more than a reader takes"};

// The whole file; "-" is standard input. Throws ToolError (exit 2) when it cannot be
// read; `what` says what the file is for, as in "cannot read the reader x: ...". Reads
// no more than the limit (and one byte) and refuses a larger file.
std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& what,
                                   const FileLimit& limit);

// The limit for a file whose first bytes (at least kHeadForLimit, or all when it is
// shorter) are `head`.
using LimitOfHead = std::function<const FileLimit&(const std::vector<uint8_t>& head)>;
inline constexpr size_t kHeadForLimit = 64;

// As above, with the limit chosen by the file's first bytes: a file is read only once,
// so that a pipe can be told by its contents.
std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& what,
                                   const LimitOfHead& limit_of);

// Writes `bytes` to a temporary file beside `path`, gives it `mode` and renames it over
// `path`. A `path` that is a symbolic link is followed: its final target is replaced and
// the link kept. A `path` that exists but is no regular file (a directory, device or
// FIFO) is refused. On any failure, an interrupting signal included, the temporary file
// is removed and `path` is left as it was. Throws ToolError (exit 2).
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode);

// The step of writing files that a test can make fail.
struct FileSteps {
  std::function<int(const char*, const char*)> rename = ::rename;
};

// Writes the files `paths` as one: file k gets `bytes_of(k)` and `mode`, each written to
// a temporary file beside it first (each path checked as for WriteFileAtomically before
// anything is written), then all renamed over their names. When a step fails, every
// temporary file is removed and every file already replaced is put back (the old one
// kept as a hard link meanwhile): either all files are new or all are as they were, and
// the message says which. Throws ToolError (exit 2).
void WriteFilesAtomically(const std::vector<std::string>& paths,
                          const std::function<std::vector<uint8_t>(size_t)>& bytes_of, mode_t mode,
                          const FileSteps& steps = {});

// Writes `bytes` to `out`, the program's standard output, which must not be a terminal;
// `what` names them in the refusal. Throws ToolError (exit 2).
void WriteToStandardOutput(const std::vector<uint8_t>& bytes, const std::string& what,
                           std::ostream& out);

// The mode a newly created file gets (0666 less the umask).
mode_t NewFileMode();

// Whether the two paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace selfdoc::pack
