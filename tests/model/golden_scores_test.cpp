// The library against the program's own output: for every golden case the
// scores after every tenth tree equal ntuple 12's boost column bit for bit.
#include <bdteval/model.h>
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <map>
#include <vector>

#include "tools/ntpread/ntuple_file.h"

namespace bdt {
namespace {

namespace fs = std::filesystem;

// Column indexes of ntuple 12's rows: ntree, energy, radius, rtowall, boost, signal.
constexpr size_t kNtree = 0, kBoost = 4, kSignal = 5;

std::vector<fs::path> golden_runs() {
  std::vector<fs::path> runs;
  for (const auto& entry : fs::directory_iterator(BDTEVAL_GOLDEN_DIR))
    if (fs::exists(entry.path() / "trelvander.ntp")) runs.push_back(entry.path());
  std::sort(runs.begin(), runs.end());
  return runs;
}

class GoldenScores : public ::testing::TestWithParam<fs::path> {};

TEST_P(GoldenScores, EqualTheBoostColumnAtEveryScan) {
  const fs::path dir = GetParam();
  const Model model = Model::load((dir / "treeindex.dat").string());
  const EventSample sample = read_events((dir / "test.dat").string());

  // Scans in file order, each a run of rows of one tree count.
  std::map<int32_t, std::vector<uint32_t>> boost_by_scan;
  std::map<int32_t, std::vector<float>> label_by_scan;
  auto file = ntp::NtupleFile::open((dir / "trelvander.ntp").string());
  auto rows = file.rows(*file.find(12));
  for (auto row = rows.next(); !row.empty(); row = rows.next()) {
    const auto ntree = static_cast<int32_t>(std::bit_cast<float>(row[kNtree]));
    boost_by_scan[ntree].push_back(row[kBoost]);
    label_by_scan[ntree].push_back(std::bit_cast<float>(row[kSignal]));
  }
  std::vector<int32_t> stages;
  for (int32_t t = 10; t <= model.n_trees(); t += 10) stages.push_back(t);
  if (sample.size() > 0) { ASSERT_EQ(boost_by_scan.size(), stages.size()) << dir; }

  const size_t n = sample.size();
  std::vector<float> scores(n * stages.size());
  model.score(sample.values.data(), n, Model::kValues, stages, scores.data(), 1);
  for (size_t j = 0; j < stages.size(); ++j) {
    const std::vector<uint32_t>& boost = boost_by_scan[stages[j]];
    ASSERT_EQ(boost.size(), n) << dir << " scan " << stages[j];
    for (size_t i = 0; i < n; ++i) {
      ASSERT_EQ(std::bit_cast<uint32_t>(scores[i * stages.size() + j]), boost[i])
          << dir << " scan " << stages[j] << " event " << i + 1;
      ASSERT_EQ(sample.labels[i], label_by_scan[stages[j]][i]) << dir << " event " << i + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenScores, ::testing::ValuesIn(golden_runs()),
                         [](const auto& p) { return p.param.filename().string(); });

}  // namespace
}  // namespace bdt
