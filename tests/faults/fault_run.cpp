/*
 * Runs the program under test in a scratch folder and hands back its exit status, standard output
 * and standard error. run_bdteval() waits for the end, while StartedRun forks and lets the test
 * act on the live process until finish() collects the result. The two polling helpers take a
 * StartedRun so that they give up when its process ends. unprivileged_setup() yields a shell
 * fragment for run_bdteval(), and the folder has to be handed over with
 * give_to_unprivileged_user() before that run.
 */
#include "tests/faults/fault_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace bdt::test {

namespace fs = std::filesystem;

ExampleDir::ExampleDir() {
  for (const char* input : {"treeindex.dat", "test.dat"})
    fs::copy_file(fs::path(BDTEVAL_SOURCE_DIR) / "examples" / input, file(input));
}

namespace {

struct Reference {
  ProgramResult result;
  std::string ntuple_file;
};

// The static's initializer runs on the first call. If it throws, nothing is stored and the next
// call runs the program again.
const Reference& reference() {
  static const Reference made = [] {
    ExampleDir dir;
    Reference r{run_bdteval(dir.path()), dir.read("trelvander.ntp")};
    if (r.result.status != 0) throw std::runtime_error("the reference run failed: " + r.result.err);
    return r;
  }();
  return made;
}

}  // namespace

const ProgramResult& reference_run() { return reference().result; }
const std::string& reference_ntuple_file() { return reference().ntuple_file; }

ProgramResult run_bdteval(const std::string& dir, const std::string& shell_setup) {
  if (shell_setup.empty()) return run_program({BDTEVAL_BIN}, dir);
  // The program comes in as $0, so its path needs no quoting.
  return run_program({"/bin/sh", "-c", shell_setup + "; exec \"$0\"", BDTEVAL_BIN}, dir);
}

StartedRun::StartedRun(const std::string& dir, bool report_through_pipe) {
  const std::string out = capture_.file("stdout"), err = capture_.file("stderr");
  int report[2] = {-1, -1};
  if (report_through_pipe) {
    if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // A default Linux pipe holds 64 KiB, enough to swallow the whole report without the run ever
    // blocking.
    fcntl(report[1], F_SETPIPE_SZ, 4096);
    report_pipe_ = report[0];
    through_pipe_ = true;
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Both files are opened before chdir(). dup2() clears close-on-exec on its copy, so descriptor
    // 1 survives execl() while the original pipe ends close.
    const int o =
        report_through_pipe ? report[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    execl(BDTEVAL_BIN, BDTEVAL_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent held a write end, the read loop in finish() would never see end of file.
  if (report_through_pipe) close(report[1]);
}

StartedRun::~StartedRun() {
  if (!reaped_) finish();
}

// A successful poll also reaps the child, so wait_status_ is kept for finish(), which must not
// wait for it again.
bool StartedRun::running() {
  if (reaped_) return false;
  const pid_t r = waitpid(pid_, &wait_status_, WNOHANG);
  if (r == pid_) reaped_ = true;
  return !reaped_;
}

void StartedRun::kill(int signal_number) {
  // Once reaped, the process id may belong to another process.
  if (!reaped_) ::kill(pid_, signal_number);
}

ProgramResult StartedRun::finish() {
  std::string report;
  // The pipe is drained before waiting: a child blocked on a full pipe would never exit.
  if (report_pipe_ >= 0) {
    char buffer[65536];
    for (ssize_t n; (n = read(report_pipe_, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      report.append(buffer, static_cast<size_t>(n));
    }
    close(report_pipe_);
    report_pipe_ = -1;
  }
  while (!reaped_) {
    if (waitpid(pid_, &wait_status_, 0) == pid_) reaped_ = true;
  }
  ProgramResult result;
  // Death by signal follows the shell's convention: SIGKILL (9) gives 137.
  result.status =
      WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : 128 + WTERMSIG(wait_status_);
  // report_pipe_ is already -1 here, so through_pipe_ tells where the output went.
  result.out = through_pipe_ ? report : capture_.read("stdout");
  result.err = capture_.read("stderr");
  return result;
}

int StartedRun::descriptors_on(const std::string& path) const {
  const std::string fds = "/proc/" + std::to_string(pid_) + "/fd";
  int n = 0;
  // With the error code, a /proc folder that cannot be opened gives an empty loop and a count of
  // 0.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fds, ec)) {
    std::error_code link_ec;
    n += std::filesystem::read_symlink(entry.path(), link_ec) == path;
  }
  return n;
}

int open_pipe_when_read(const std::string& path, StartedRun& run) {
  // Without a reader a non-blocking open for writing fails with ENXIO; the
  // run opens its input when it gets there.
  for (;;) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      // Later writes should block when the pipe is full, not fail with EAGAIN.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO) {
      ADD_FAILURE() << "cannot open " << path << " for writing";
      return -1;
    }
    if (!run.running()) {
      ADD_FAILURE() << "the run ended before it opened " << path;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::string wait_for_temporary(const std::string& dir, StartedRun& run) {
  for (;;) {
    if (!run.running()) return "";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("trelvander.ntp.tmp-")) return name;
    }
  }
}

bool running_as_root() { return geteuid() == 0; }

bool give_to_unprivileged_user(const std::string& folder) {
  // A group of -1 leaves the folder's group unchanged.
  return !running_as_root() || chown(folder.c_str(), kUnprivilegedUid, static_cast<gid_t>(-1)) == 0;
}

namespace {

// Whether `setpriv_prefix` runs `program` (its --version), as a check that
// the user it switches to can reach and load it.
bool runs_as_unprivileged(const std::string& setpriv_prefix, const std::string& program) {
  const std::string probe = setpriv_prefix + " '" + program + "' --version >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// A copy of the program in a folder anyone may search, for a build tree the
// unprivileged user cannot reach (a checkout in a folder of mode 0700, as
// temporary ones are); made once per test program, removed at its end.
const std::string& reachable_copy() {
  // Declared before the copy, so the folder exists when the copy is made. A failed copy is
  // remembered as an empty string.
  static const ScratchDir folder;
  static const std::string copy = [] {
    const fs::path to = fs::path(folder.path()) / "bdteval";
    std::error_code ec;
    const bool made = fs::copy_file(BDTEVAL_BIN, to, ec) && chmod(folder.path().c_str(), 0755) == 0;
    // The setup names it in single quotes.
    return made && folder.path().find('\'') == std::string::npos ? to.string() : std::string();
  }();
  return copy;
}

}  // namespace

std::string unprivileged_setup() {
  // The shell's no-op, because an empty string means failure to the caller.
  if (!running_as_root()) return ":";
  const std::string setpriv = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
  // This exec replaces the shell, so the exec that run_bdteval() appends is not reached.
  if (runs_as_unprivileged(setpriv, BDTEVAL_BIN)) return "exec " + setpriv + " \"$0\"";
  const std::string& copy = reachable_copy();
  if (!copy.empty() && runs_as_unprivileged(setpriv, copy))
    return "exec " + setpriv + " '" + copy + "'";
  return "";
}

int line_count(const std::string& text) {
  // A last line without a line feed is not counted: "a\nb" gives 1.
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace bdt::test
