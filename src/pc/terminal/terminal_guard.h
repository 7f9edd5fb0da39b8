// The signals a full-screen terminal program must answer. On a signal that ends the
// program from outside (SIGTERM, SIGHUP, SIGINT, SIGQUIT...) or a crash (SIGSEGV,
// SIGABRT...) the terminal is given back (the bytes that leave full-screen mode, and its
// modes as they were), then the signal takes its usual course, so the process ends with
// the conventional status. A stop (SIGTSTP) gives the terminal back too and takes it
// again on continuing in the foreground (in the background it stays the shell's until
// the program is brought back); a resize or a taking back is told through a wake-up pipe.
// A command that runs for the program in a process group of its own (a printer command)
// is ended on every way out, by a signal or by the exit, as a cancel ends it.
// Everything the handlers need is prepared beforehand; they call only async-signal-safe functions.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <string>

namespace selfdoc {

class TerminalGuard {
 public:
  // Installs the handlers (once).
  static void Install();
  // From now on a signal restores `fd` to `saved` after writing `restore`; after a stop
  // the terminal gets `raw` and `start` again, and `wake_fd` a byte. `start` keeps the
  // window's title on the terminal's stack, which `restore` takes back; `start_again`,
  // for a taking back without a giving back before it (a stop that could not be caught,
  // a continue without a stop), leaves the title kept already as it is: one title kept
  // for one taken back, so that the shell's is the one left at the end.
  static void Arm(int fd, const termios& saved, const termios& raw, const std::string& restore,
                  const std::string& start, const std::string& start_again, int wake_fd);
  // Only `restore` changes (it names the last row, which a resize moves).
  static void UpdateRestore(const std::string& restore);
  // The terminal was given back; a signal only takes its usual course.
  static void Disarm();
  // The leader of the command's process group that runs now, or -1 once it has ended
  // (been reaped). Needs Install.
  static void SetCommandGroup(pid_t leader);
  // The program was stopped and has not had the terminal back since: it must neither
  // write to it nor read from it. Ask with the signals held back (QuietOutput).
  static bool GivenBack();
  // Takes the terminal again after a stop if the program is in the foreground now, as
  // the continue signal does; a shell that brings a running background job to the
  // foreground sends none. True when taken (the wake-up pipe is told).
  static bool TakeBackInForeground();

  // Holds back the signals that end or stop the program while it lives, so that the
  // terminal is never given back in the middle of an escape sequence.
  class QuietOutput {
   public:
    QuietOutput();
    ~QuietOutput();
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

   private:
    sigset_t previous_;
  };
};

}  // namespace selfdoc
