#include "output/temporary_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace bdt {
namespace {

// Kept in fixed storage so that a signal handler can remove the file.
char temporary_path[4096];
volatile std::sig_atomic_t temporary_exists = 0;

// The handlers' own stack: a run that overflowed its stack (a low
// `ulimit -s`) has none left for them.
alignas(16) char handler_stack[64 * 1024];

// Signals raised by the faulting instruction itself. Ignoring or blocking
// them does not keep the process alive, so their handlers are installed
// whatever the caller chose. (Held back, as in the few moments below, a
// fault would end the process at once; nothing there can fault.)
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};  // abort() too

// The other signals whose default action ends the process. One the caller
// chose to ignore stays ignored.
constexpr int kEndingSignals[] = {SIGHUP,   SIGINT,  SIGQUIT, SIGTRAP, SIGUSR1, SIGUSR2,
                                  SIGPIPE,  SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM,
                                  SIGPROF,  SIGPOLL, SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
                                  SIGSTKFLT
#endif
};

// The signals with a handler, held back in the moments that must not be
// cut short; and the mask the process had before the last act.
sigset_t handled;
sigset_t mask_before_last_act;

extern "C" void remove_temporary_and_end(int signal_number) {
  const int saved = errno;
  if (temporary_exists) ::unlink(temporary_path);
  temporary_exists = 0;
  // SA_RESETHAND has put the default action back; SA_NODEFER lets the
  // signal raised again act at once.
  ::raise(signal_number);
  errno = saved;
}

void remove_at_exit() { (void)remove_temporary(); }

void install(int signal_number, bool keep_ignored) {
  struct sigaction current {};
  if (::sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN && keep_ignored) return;
  if (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN) return;  // someone's own
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_end;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  if (::sigaction(signal_number, &action, nullptr) == 0) sigaddset(&handled, signal_number);
}

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(remove_at_exit);
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  (void)::sigaltstack(&stack, nullptr);
  sigemptyset(&handled);
  for (const int s : kCrashSignals) install(s, false);
  for (const int s : kEndingSignals) install(s, true);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, true);
}

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() {
  install_handlers();
  ::sigprocmask(SIG_BLOCK, &handled, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

bool remember_temporary(const char* path) {
  const size_t length = std::strlen(path);
  if (length >= sizeof temporary_path) return false;
  install_handlers();
  temporary_exists = 0;
  std::memcpy(temporary_path, path, length + 1);
  temporary_exists = 1;
  return true;
}

void forget_temporary() { temporary_exists = 0; }

int remove_temporary() {
  if (!temporary_exists) return 0;
  temporary_exists = 0;
  return ::unlink(temporary_path) == 0 || errno == ENOENT ? 0 : errno;
}

bool begin_last_act() {
  if (::sigprocmask(SIG_BLOCK, &handled, &mask_before_last_act) != 0) return true;
  sigset_t pending;
  sigemptyset(&pending);
  (void)::sigpending(&pending);
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&handled, s) == 1 && sigismember(&pending, s) == 1) {
      ::sigprocmask(SIG_SETMASK, &mask_before_last_act, nullptr);  // the handler ends the run
      return false;
    }
  }
  return true;
}

void end_last_act(bool replaced) {
  if (!replaced) ::sigprocmask(SIG_SETMASK, &mask_before_last_act, nullptr);
}

}  // namespace bdt
