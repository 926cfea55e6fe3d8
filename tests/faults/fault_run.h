// Runs of bdteval on the bundled example with one thing about its files or
// its standard streams broken, next to an undisturbed reference run.
#pragma once

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::test {

// A scratch folder holding the bundled example's treeindex.dat and test.dat.
class ExampleDir : public ScratchDir {
 public:
  ExampleDir();
};

// The undisturbed run of the example, made once per test program.
const ProgramResult& reference_run();
const std::string& reference_ntuple_file();

// bdteval in `dir`; `shell_setup`, when given, is a /bin/sh fragment run
// just before bdteval is exec'd ("ulimit -f 8", "exec >/dev/full").
ProgramResult run_bdteval(const std::string& dir, const std::string& shell_setup = "");

// bdteval started in `dir` without waiting for it, for tests that act on
// its files while it runs. With `report_through_pipe`, standard output is a
// pipe of one page that the test leaves unread until finish(): the run
// stops at its first report lines after the header until then.
class StartedRun {
 public:
  explicit StartedRun(const std::string& dir, bool report_through_pipe = false);
  ~StartedRun();  // waits, if finish() was not called
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;

  // Whether the run is still going.
  bool running();
  // Sends the run `signal_number`.
  void kill(int signal_number);
  // How many of the run's descriptors are open on the file `path`.
  int descriptors_on(const std::string& path) const;
  ProgramResult finish();

 private:
  ScratchDir capture_;
  bool through_pipe_ = false;
  int report_pipe_ = -1;  // its read end, until finish()
  int pid_ = -1;
  bool reaped_ = false;
  int wait_status_ = 0;
};

// Opens the named pipe `path` for writing once the run has opened it for
// reading; -1 (after a test failure) if the run ends first.
int open_pipe_when_read(const std::string& path, StartedRun& run);

// The run's temporary file's name once the run has made it in `dir`; empty
// when the run ends first.
std::string wait_for_temporary(const std::string& dir, StartedRun& run);

bool running_as_root();

// A shell setup (for run_bdteval) under which bdteval runs as a user that
// file permissions bind: the caller's own when that is not root; for root,
// the user nobody (kUnprivilegedUid), through setpriv, on a copy of the
// program when nobody cannot reach the build's. Empty when root cannot hand
// the run over here (kNoUnprivilegedRun says why). The folder the run works
// in must be made nobody's (give_to_unprivileged_user).
std::string unprivileged_setup();
inline constexpr const char* kNoUnprivilegedRun =
    "running as root, and setpriv cannot run bdteval as nobody here (no setpriv, or no folder "
    "nobody may run it from)";
inline constexpr unsigned kUnprivilegedUid = 65534;

// Makes `folder` the folder of the user unprivileged_setup() runs as: for
// root, gives it to nobody; for anyone else it is theirs already. False
// when it cannot be given.
bool give_to_unprivileged_user(const std::string& folder);

// The lines of `text` (each ended by a line feed).
int line_count(const std::string& text);

}  // namespace bdt::test
