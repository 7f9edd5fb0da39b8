#include "pc/hosted/hosted_pc.h"

#include <unistd.h>

#include <cstdlib>

namespace selfdoc {

void HostedPc::Exit(uint8_t code) {
  std::exit(code);
}

void HostedPc::WaitForKey() {
  unsigned char c = 0;
  if (::read(STDIN_FILENO, &c, 1) != 1) std::exit(0);
  PushKey(c);
}

void HostedPc::Sleep(uint16_t ms) {
  ::usleep(ms * 1000u);
}

}  // namespace selfdoc
