// The machine on a POSIX system, with the host services that the terminal PC and the test
// PC share: the megabyte mapped from the system page by page as the program touches it,
// DOS files as the system's files, standard output as the process's, and the command
// tail from the program's arguments. Where keys come from, how time passes and how the
// program ends are left to the platform above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine/host.h"
#include "pc/machine/machine.h"
#include "pc/machine/pc_memory.h"

namespace selfdoc {

class PosixPc : private PcMemory, protected Host, public Machine {
 public:
  explicit PosixPc(Adapter adapter);
  virtual ~PosixPc();

  // Waits until `fd` takes bytes again, or with -1 for a moment (kOutputWaitStepMs), while
  // a slow printer or reader holds the output up. Returns false when the user cancels
  // meanwhile (Esc or Ctrl-C, left in the keyboard buffer for the program to read); this
  // one never does, a host with a keyboard may.
  static constexpr int kOutputWaitStepMs = 50;
  virtual bool AwaitOutput(int fd);

  // The command tail from program arguments, joined by blanks as DOS would hold them.
  void SetArguments(const std::vector<std::string>& args);
  // How many bytes of the PC's memory the host holds so far: the pages touched.
  size_t ResidentBytes() const;

 protected:
  // Host: the system's files, the process's standard output.
  uint16_t Open(const String& name, HostFile& file) override;
  uint16_t Create(const String& name, HostFile& file) override;
  bool Exists(const String& name) override;
  uint16_t Write(HostFile file, const uint8_t* bytes, uint16_t count, uint16_t& written) override;
  uint16_t WriteAtOnce(HostFile file, const uint8_t* bytes, uint16_t count,
                       uint16_t& written) override;
  uint16_t Close(HostFile file) override;
  uint16_t WriteStandardOutput(const uint8_t* bytes, uint16_t count) override;
};

}  // namespace selfdoc
