#include "packer/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "packer/diagnostics.h"

namespace selfdoc::pack {

StandardOutput::StandardOutput(std::ostream& stream)
    : stream_(stream), replaced_(stream.rdbuf(this)) {
  // A closed descriptor stays closed for this output even if something is opened onto
  // it later.
  closed_ = fcntl(STDOUT_FILENO, F_GETFD) == -1;
  setp(buffer_, buffer_ + sizeof buffer_);
}

StandardOutput::~StandardOutput() {
  stream_.rdbuf(replaced_);
}

bool StandardOutput::Drain() {
  const char* from = pbase();
  if (closed_ && from < pptr() && error_ == 0) error_ = EBADF;
  while (error_ == 0 && from < pptr()) {
    const ssize_t n = write(STDOUT_FILENO, from, static_cast<size_t>(pptr() - from));
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    from += n;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  if (error_ != 0) errno = error_;  // for the caller's message
  return error_ == 0;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StandardOutput::sync() {
  return Drain() ? 0 : -1;
}

int StandardOutput::Finish() {
  Drain();
  if (error_ == 0 && !closed_ && close(STDOUT_FILENO) != 0 && errno != EINTR) error_ = errno;
  return error_;
}

int StandardOutput::ExitStatus(int code, const std::string& tool, std::ostream& err) {
  const int error = Finish();
  // A failure has told its own story; a success that lost output has not.
  if (error == 0 || code != kExitDone) return code;
  err << tool << ": cannot write to standard output: " << std::strerror(error) << "\n";
  return kExitUsage;
}

}  // namespace selfdoc::pack
