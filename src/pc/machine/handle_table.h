// The DOS handles of the files a program has open beyond standard input and output: what
// each one names, the printer or a file of the host. A fixed table, as a DOS program has:
// a new handle is the lowest free one.
#pragma once

#include <cstdint>

#include "pc/machine/host.h"
#include "pc/pc.h"

namespace selfdoc {

class HandleTable {
 public:
  static constexpr FileHandle kFirst = 5;  // 0..4 are the standard devices
  static constexpr uint16_t kSlots = 15;   // handles 5..19

  struct Entry {
    bool Printer = false;
    HostFile File = -1;
  };

  // A new handle naming `entry`; false when every handle is taken.
  bool Add(const Entry& entry, FileHandle& handle) {
    for (uint16_t i = 0; i < kSlots; ++i) {
      if (used_[i]) continue;
      used_[i] = true;
      entries_[i] = entry;
      handle = static_cast<FileHandle>(kFirst + i);
      return true;
    }
    return false;
  }
  // What an open handle names; null for a handle not open.
  const Entry* Find(FileHandle handle) const {
    if (handle < kFirst || handle >= kFirst + kSlots || !used_[handle - kFirst]) return nullptr;
    return &entries_[handle - kFirst];
  }
  void Remove(FileHandle handle) {
    if (Find(handle) != nullptr) used_[handle - kFirst] = false;
  }
  bool Empty() const {
    for (bool used : used_) {
      if (used) return false;
    }
    return true;
  }

 private:
  bool used_[kSlots] = {};
  Entry entries_[kSlots];
};

}  // namespace selfdoc
