// The floor of a reader's start: takes the terminal as a reader does (raw modes), writes
// one recorded first screen to it and waits for a key, and does nothing else, so that the
// CPU and memory it takes are what showing that screen costs at the least.
//
//   selfdoc-bench-floor FILE
//
// FILE holds the bytes of the screen, at most 64 KB. Built static, like the reader.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

char screen[65536];

bool WriteAll(const char* data, ssize_t count) {
  while (count > 0) {
    const ssize_t n = write(1, data, static_cast<size_t>(count));
    if (n <= 0) return false;
    data += n;
    count -= n;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  ssize_t size = 0;
  for (ssize_t n; (n = read(fd, screen + size, sizeof screen - static_cast<size_t>(size))) > 0;) {
    size += n;
  }
  close(fd);
  termios saved{}, raw{};
  if (tcgetattr(0, &saved) != 0) return 1;
  raw = saved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &raw) != 0) return 1;
  const bool written = WriteAll(screen, size);
  char key;
  const bool read_key = read(0, &key, 1) == 1;
  tcsetattr(0, TCSANOW, &saved);
  return written && read_key ? 0 : 1;
}
