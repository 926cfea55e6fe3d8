/*
 * Builds the text of a model and of a sampled test set, each as one string that the caller has to
 * store. The model text is positional: header, weights and nodes follow in that order, and each
 * number sits in a fixed-width field after one blank, so a width or order changed here must change
 * in the reader too.
 */
#include "tools/gen/writers.h"

#include "tools/gen/fields.h"
#include "tools/gen/rng.h"

namespace bdt::gen {

namespace {

constexpr std::uint64_t kTestStream = 4;

// Every field of the three layouts follows one skipped column.
void real_field(std::string& out, float v) {
  out += ' ';
  append_e12_5(out, v);
}
void int_field(std::string& out, int v, int width) {
  out += ' ';
  append_int(out, v, width);
}
void fixed_field(std::string& out, float v, int decimals) {
  out += ' ';
  append_fixed(out, v, 10, decimals);
}

}  // namespace

std::string write_treeindex(const Model& m) {
  std::string out;
  // Thirteen header fields of 11 characters and a newline make 144; ten weights of 13 make 131,
  // six node fields of 13 make 79.
  out.reserve(144 + (m.weights.size() / 10 + 1) * 131 + m.nodes.size() * 79);

  fixed_field(out, m.head_r1, 2);
  fixed_field(out, m.head_r2, 2);
  for (int v : {m.head_i3, m.head_i4, m.head_i5, m.head_i6, m.head_i7, m.leaf_num, m.tree_num})
    int_field(out, v, 10);
  for (float v : {m.eps_boost, m.ada_boost, m.purity_cut, m.boost_mode}) fixed_field(out, v, 5);
  out += '\n';

  // With no trees the reader still passes over one weights line.
  if (m.weights.empty()) out += '\n';
  for (std::size_t i = 0; i < m.weights.size(); ++i) {
    real_field(out, m.weights[i]);
    // 25 weights give lines of 10, 10 and 5; 20 give two full lines and no empty third.
    if (i % 10 == 9 || i + 1 == m.weights.size()) out += '\n';
  }

  for (const NodeRecord& r : m.nodes) {
    real_field(out, r.purity_ge);
    real_field(out, r.purity_lt);
    int_field(out, r.next_ge, 12);
    int_field(out, r.next_lt, 12);
    int_field(out, r.cut_var, 12);
    real_field(out, r.cut_value);
    out += '\n';
  }
  return out;
}

std::string write_test_events(const EventShapes& shapes, std::uint64_t seed, int signal,
                              int background, const NumberStyle& style) {
  Rng rng(seed, kTestStream);
  std::string out;
  out.reserve(16 + static_cast<std::size_t>(signal + background) * kVariables * 17);
  append_int(out, signal);
  out += ' ';
  append_int(out, background);
  out += '\n';

  EventValues values{};
  // One generator serves all events in turn, so their order is part of what a seed reproduces.
  for (int i = 0; i < signal + background; ++i) {
    sample_event(shapes, rng, i < signal, values);
    append_event_values(out, values.data(), kVariables, style);
    out += '\n';
  }
  return out;
}

}  // namespace bdt::gen
