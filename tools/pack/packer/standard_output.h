// Standard output as the tools write it: every byte written, or the first error kept, so
// that a full disk or a closed descriptor ends the tool with a message and not a silent
// success.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace selfdoc::pack {

class StandardOutput : public std::streambuf {
 public:
  // Takes the place of `stream`'s buffer (std::cout's) until it goes, and notes whether
  // descriptor 1 is open at all: make it before anything else may open a file onto that
  // descriptor, as a local of main, so that it outlasts every write.
  explicit StandardOutput(std::ostream& stream);
  ~StandardOutput() override;
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Writes what is buffered and closes the descriptor: 0 when every byte was written and
  // the close succeeded (or nothing was written to a closed one), otherwise the error
  // number of the first failure.
  int Finish();

  // The exit status of `tool`, which ended with `code`, once its output is finished: a
  // success that lost output becomes a failure, told on `err`.
  int ExitStatus(int code, const std::string& tool, std::ostream& err);

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool Drain();

  char buffer_[8192];
  std::ostream& stream_;
  std::streambuf* replaced_;
  bool closed_ = false;
  int error_ = 0;
};

}  // namespace selfdoc::pack
