// The terminal reader's own command line, beside the colour number that the PC's command
// tail carries and the texts every reader shares (programs/reader_texts.h): the hint for
// a file name given where a colour number belongs.
#pragma once

#include <string>

#include "programs/reader_texts.h"

namespace selfdoc {

// When `argument` names an existing file: the line that tells how to read that file.
// Empty otherwise.
std::string ReadFileHint(const std::string& argument);

// `path` as one word for the shell.
std::string ShellWord(const std::string& path);

}  // namespace selfdoc
