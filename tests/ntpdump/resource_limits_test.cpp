// ntpdump under limits on processes and on memory: with fewer threads than
// it would like, down to none besides its own, it writes the same rows and
// succeeds. A file of 90,000 rows gives formatting rounds of eight blocks.
// The process limit counts every process of the user, so where the test
// runs as root (whom the limit does not bind) ntpdump runs as nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/hbook/synthetic_run.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_dir.h"

namespace bdt::ntp {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Limit {
  const char* name;
  const char* prlimit;  // the prlimit option
  bool memory;          // an address-space limit, which the sanitizers cannot run under
};

void PrintTo(const Limit& c, std::ostream* os) { *os << c.name; }

class UnderLimit : public ::testing::TestWithParam<Limit> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::ScratchDir;
    file_ = dir_->file("rows.ntp");
    hbook::test::write_synthetic(file_, {100, 90000, 10});
    // Readable by nobody.
    ::chmod(dir_->path().c_str(), 0755);
    ::chmod(file_.c_str(), 0644);
    unlimited_ = test::run_program({NTPDUMP_EXE, file_, "12"}, "");
  }
  static void TearDownTestSuite() { delete dir_; }

  static test::ScratchDir* dir_;
  static std::string file_;
  static test::ProgramResult unlimited_;
};

test::ScratchDir* UnderLimit::dir_ = nullptr;
std::string UnderLimit::file_;
test::ProgramResult UnderLimit::unlimited_;

TEST_P(UnderLimit, WritesTheSameRows) {
  const Limit& c = GetParam();
  if (c.memory && kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs the address space";
  ASSERT_EQ(unlimited_.status, 0) << unlimited_.err;
  std::vector<std::string> argv;
  if (::geteuid() == 0) { argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}; }
  for (const char* a : {"prlimit", c.prlimit, NTPDUMP_EXE}) argv.push_back(a);
  argv.push_back(file_);
  argv.push_back("12");
  // The leak checker needs a thread of its own at exit, which a process
  // limit of one refuses it.
  const test::ProgramResult r = test::run_program(argv, "", {"ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == unlimited_.out) << "the rows differ";
}

INSTANTIATE_TEST_SUITE_P(Table, UnderLimit,
                         ::testing::Values(Limit{"OneProcess", "--nproc=1:1", false},
                                           Limit{"TwoProcesses", "--nproc=2:2", false},
                                           Limit{"FiveProcesses", "--nproc=5:5", false},
                                           Limit{"Memory40MB", "--as=40000000", true},
                                           Limit{"Memory60MB", "--as=60000000", true},
                                           Limit{"Memory100MB", "--as=100000000", true},
                                           Limit{"Memory400MB", "--as=400000000", true}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bdt::ntp
