// The run's temporary ntuple file is removed whatever ends the run, but
// SIGKILL: at exit, and in handlers of every signal whose default action
// ends the process, the crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// included. The handlers run on a stack of their own, so that a run that
// overflowed its stack still gets its file removed; they remove the file,
// put the default action back and raise the signal again, so the run ends
// as the signal says.
#pragma once

#include <signal.h>

namespace bdt {

// Holds back the signals that end the run (delivered when it is gone), the
// handlers installed: for the moment between the making of the temporary
// file and remember_temporary(), when a signal would leave the file behind.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

// Remembers `path` as the run's temporary file (installing the handlers at
// the first call). False when the name is too long to be kept.
bool remember_temporary(const char* path);

// The name no longer leads to the run's file (it was renamed, or someone
// else's file took it): nothing is to be removed.
void forget_temporary();

// Removes the temporary file now; returns 0, or the errno of the removal
// (the name is forgotten either way).
int remove_temporary();

// The rename that ends a successful run must be its last act: a run ended
// by a signal must not have replaced the file. Blocks the signals that end
// the run and returns true, or, when one of them is already pending, lets
// it end the run now (the handler removes the file). Signals stay blocked
// until end_last_act(false) or the end of the process.
bool begin_last_act();
// After the rename: when it failed, the signals are let through again.
void end_last_act(bool replaced);

}  // namespace bdt
