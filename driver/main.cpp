// bdteval: evaluates the boosted decision trees of treeindex.dat on the
// test sample test.dat and writes the scan results to trelvander.ntp.
// Arguments are ignored; nothing is configured.
#include <cstdio>

#include "driver/run_driver.h"

int main() {
  const int status = bdt::run_driver();
  std::fflush(stdout);
  return status;
}
