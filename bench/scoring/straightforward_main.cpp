// bdteval_straightforward: the whole program with the straightforward
// scoring and scan in place of the production ones, for timing whole runs
// against each other (bench/full_size_run.sh). Its output is the program's.
#include <cstdio>

#include "driver/run_driver.h"
#include "tests/reference/reference_scoring.h"

namespace bdt {

// Linked ahead of the scoring library, so the driver gets this one.
void score_set(const int32_t& k) { test::reference_score_set(k, test::reference_check_purity); }

}  // namespace bdt

int main() {
  const int status = bdt::run_driver();
  std::fflush(stdout);
  return status;
}
