// Prints the tree count and the score bits of every event of an event file
// after every tenth tree and after all trees.
#include <bdteval/model.h>

#include <bit>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  try {
    const bdt::Model model = bdt::Model::load(argv[1]);
    const bdt::EventSample sample = bdt::read_events(argv[2]);
    std::vector<int32_t> stages;
    for (int32_t t = 10; t <= model.n_trees(); t += 10) stages.push_back(t);
    std::vector<float> scores(sample.size() * stages.size());
    model.score(sample.values.data(), sample.size(), bdt::Model::kValues, stages, scores.data());
    std::printf("%d\n", model.n_trees());
    for (const float s : scores) std::printf("%08x\n", std::bit_cast<uint32_t>(s));
  } catch (const bdt::ModelError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
