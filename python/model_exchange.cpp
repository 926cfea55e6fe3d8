// bdteval.from_sklearn: a fitted scikit-learn AdaBoostClassifier (discrete
// SAMME boosting of DecisionTreeClassifiers, two classes) written as a
// treeindex.dat whose every tree votes as the tree predicts, for every
// float32 input. The classifier is read through its public attributes; no
// pickle is ever loaded.
#include "python/model_exchange.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/adaboost_import.h"
#include "exchange/treeindex_text.h"
#include "exchange/xgboost_json.h"
#include "python/model_api.h"
#include "state/analysis_state.h"
#include "tools/bdtmodel/model_summary.h"
#include "tools/text/whole_file.h"

namespace py = pybind11;

namespace bdt::python {
namespace {

// Copies an array of any numeric type into a vector of T, flattened in row order. ensure() returns
// an empty object instead of throwing when it cannot convert, hence the test.
template <typename T>
std::vector<T> vector_of(const py::handle& array) {
  const auto a = py::array_t<T, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!a) throw py::value_error("a tree's node arrays are not numeric");
  return std::vector<T>(a.data(), a.data() + a.size());
}

// Collects one fitted tree into parallel vectors: entry i of each describes node i. `index` counts
// from 0 and serves only the message, which counts from 1.
exchange::TrainedTree trained_tree(const py::handle& estimator, size_t index) {
  const py::object tree = estimator.attr("tree_");
  // scikit-learn's value array has the shape (nodes, outputs, classes); a tree that knows a single
  // class has 1 in the last place and is refused.
  const auto value =
      py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(tree.attr("value"));
  if (!value || value.ndim() != 3 || value.shape(1) != 1 || value.shape(2) != 2)
    throw py::value_error("tree " + std::to_string(index + 1) +
                          " does not hold one output of two classes");
  exchange::TrainedTree t;
  t.left = vector_of<int64_t>(tree.attr("children_left"));
  t.right = vector_of<int64_t>(tree.attr("children_right"));
  t.feature = vector_of<int64_t>(tree.attr("feature"));
  // Kept as double, as scikit-learn compares: the float32 event value 0.1 is about 0.1000000015
  // and lies above a threshold of 0.1, but rounding the threshold to float32 would make the two
  // equal and send the event to the other child.
  t.threshold = vector_of<double>(tree.attr("threshold"));
  const auto v = value.unchecked<3>();
  for (py::ssize_t i = 0; i < value.shape(0); ++i) {
    t.first_class.push_back(v(i, 0, 0));
    t.second_class.push_back(v(i, 0, 1));
  }
  return t;
}

// Refuses, in plain words, what the file cannot hold.
void check_classifier(const py::object& clf) {
  // scikit-learn is imported at the call, so the module itself loads without it. The type is
  // tested first, since the later tests read attributes that other objects need not have.
  const py::module_ ensemble = py::module_::import("sklearn.ensemble");
  const py::module_ tree = py::module_::import("sklearn.tree");
  if (!py::isinstance(clf, ensemble.attr("AdaBoostClassifier")))
    throw py::type_error("from_sklearn takes a fitted sklearn.ensemble.AdaBoostClassifier");
  if (!py::hasattr(clf, "estimators_"))
    throw py::value_error("the AdaBoostClassifier is not fitted");
  const std::string algorithm = py::str(clf.attr("algorithm"));
  if (algorithm != "SAMME")
    throw py::value_error(
        "the AdaBoostClassifier was fitted with algorithm=\"" + algorithm +
        "\": its trees add class probabilities, which a tree's +1/-1 vote cannot hold; fit it "
        "with algorithm=\"SAMME\"");
  const size_t classes = py::len(clf.attr("classes_"));
  if (classes != 2)
    throw py::value_error("the classifier has " + std::to_string(classes) +
                          " classes; a model file holds two (background, signal)");
  // Each member is tested, because boosting accepts other base estimators, which need not have the
  // tree_ that trained_tree() reads.
  for (const py::handle& e : clf.attr("estimators_"))
    if (!py::isinstance(e, tree.attr("DecisionTreeClassifier")))
      throw py::value_error("the ensemble holds a " +
                            std::string(py::str(py::type::handle_of(e).attr("__name__"))) +
                            "; a model file holds DecisionTreeClassifiers");
}

// Works in the order check, collect, convert, verify, write, read back, report. Whatever can
// refuse the classifier comes before the write, so a refused one leaves an existing file at `path`
// untouched.
py::dict from_sklearn(const py::object& clf, const py::object& path_object, const py::object& x) {
  check_classifier(clf);
  const std::string path =
      py::module_::import("os").attr("fsdecode")(path_object).cast<std::string>();
  const int features = clf.attr("n_features_in_").cast<int>();

  std::vector<exchange::TrainedTree> trees;
  const py::list estimators(clf.attr("estimators_"));
  for (size_t i = 0; i < estimators.size(); ++i) trees.push_back(trained_tree(estimators[i], i));
  // scikit-learn sizes this array by n_estimators: with 50 requested and boosting stopped after 3
  // trees it has 50 entries, of which the first 3 are kept.
  std::vector<double> weights = vector_of<double>(clf.attr("estimator_weights_"));
  weights.resize(trees.size());  // an ensemble stopped early keeps zeros after its trees

  // Declared outside the test because input.events points into its buffer until import_adaboost()
  // has returned. Without X it holds no values.
  py::array_t<float, py::array::c_style | py::array::forcecast> events;
  if (!x.is_none()) {
    // scikit-learn's trees compare events as float32, so the cuts are judged against the same
    // values the trees saw.
    events = py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(x);
    if (!events || events.ndim() != 2 || events.shape(1) != features)
      throw py::value_error("X must be the training events: an array of shape (n, " +
                            std::to_string(features) + ")");
  }
  exchange::ImportInput input;
  input.trees = trees;
  input.weights = weights;
  input.feature_count = features;
  // The length counts values, not events: 1000 events of 52 features give 52000.
  if (events) input.events = {events.data(), static_cast<size_t>(events.size())};
  input.learning_rate = clf.attr("learning_rate").cast<float>();

  exchange::ImportResult result;
  exchange::TreeindexText written;
  try {
    result = exchange::import_adaboost(input);
    // The model checks every walk, as a load does, before anything is written.
    Model::from_records(result.model.header, result.model.weights, result.model.records);
    // as_read holds what the text is to read back as, which differs from result.model where a
    // column cannot spell a value; those values are listed in `inexact`.
    written = exchange::treeindex_text(result.model);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  } catch (const ModelError& e) { throw py::value_error(e.what()); }
  try {
    text::write_whole_file(path, written.text);
  } catch (const text::WriteError& e) {
    PyErr_SetString(PyExc_OSError, e.what());
    throw py::error_already_set();
  }
  // Reported as written only once the file reads back as meant.
  std::optional<std::string> difference;
  // The comparison is with as_read, not with result.model, so that a value rounded to its column
  // is no difference. A file the reader refuses counts as different, with the reader's message as
  // the explanation.
  try {
    difference = exchange::first_difference(Model::load(path), written.as_read);
  } catch (const ModelError& e) { difference = e.what(); }
  if (difference) throw std::runtime_error(path + " does not read back as written: " + *difference);
  const auto& inexact = written.inexact;
  py::list inexact_list;
  for (const auto& v : inexact) inexact_list.append(py::make_tuple(v.what, v.wanted, v.written));
  const int32_t trees_count = result.model.header.tree_num;
  const int32_t records = result.model.header.leaf_num;
  py::dict report;
  report["trees"] = trees_count;
  report["nodes_per_tree"] = records;
  report["features"] = features;
  report["cuts"] = result.cuts;
  // The three kinds of cut add up to `cuts`: with 100 cuts, 7 exact on the data and 3 nearest, 90
  // are exact for every float32.
  report["cuts_exact"] = result.cuts - result.cuts_exact_on_data - result.cuts_nearest;
  report["cuts_exact_on_data"] = result.cuts_exact_on_data;
  report["cuts_nearest"] = result.cuts_nearest;
  report["inexact_values"] = inexact_list;
  // Both limits must hold. They are those of the bdteval program alone, so a larger model has been
  // written all the same and brings only a warning.
  report["fits_bdteval"] = trees_count <= kMaxTrees && records <= kMaxNodes;
  // Under a filter that turns warnings into errors this call raises, with the file already written
  // and no report returned.
  if (!report["fits_bdteval"].cast<bool>())
    py::module_::import("warnings")
        .attr("warn")(path + ": " + std::to_string(trees_count) + " trees of " +
                      std::to_string(records) +
                      " node records: the bdteval program takes at most " +
                      std::to_string(kMaxTrees) + " trees of " + std::to_string(kMaxNodes) +
                      " records (bdteval.Model and bdtscore take any size)");
  return report;
}

void to_xgboost(const PyModel& self, const py::object& path_object) {
  const std::string path =
      py::module_::import("os").attr("fsdecode")(path_object).cast<std::string>();
  // The whole text is built in memory before the file is touched, so a model that cannot be
  // converted leaves `path` as it was.
  std::string json;
  try {
    py::gil_scoped_release unlocked;
    json = exchange::xgboost_json(self.model);
  } catch (const std::invalid_argument& e) { throw py::value_error(e.what()); }
  try {
    text::write_whole_file(path, json);
  } catch (const text::WriteError& e) {
    PyErr_SetString(PyExc_OSError, e.what());
    throw py::error_already_set();
  }
}

// No base object is given, so pybind11 copies the values and the argument may be a temporary, as
// it is in feature_importance().
template <typename T, size_t N>
py::array_t<T> array_of(const std::array<T, N>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(N), values.data());
}

// Computed anew at each call, nothing being cached in the model. The two per-variable arrays
// become NumPy arrays; the other values go through pybind11's own conversions.
py::dict summary(const PyModel& self) {
  const modelview::ModelSummary s = modelview::summarize(self.model);
  py::dict d;
  d["trees"] = s.trees;
  d["records_per_tree"] = s.records_per_tree;
  d["records"] = s.records;
  d["reachable_records"] = s.reachable_records;
  d["split_records"] = s.split_records;
  d["terminal_records"] = s.terminal_records;
  d["unreachable_records"] = s.unreachable_records;
  d["walk_ends_by_depth"] = s.walk_ends_by_depth;
  d["splits"] = array_of(s.splits);
  d["weighted_splits"] = array_of(s.weighted_splits);
  d["unused_variables"] = s.unused_variables;
  d["weight_sum"] = s.weight_sum;
  d["weight_first"] = s.weight_first;
  d["weight_last"] = s.weight_last;
  d["weight_min"] = s.weight_min;
  d["weight_max"] = s.weight_max;
  return d;
}

// The name is matched exactly, before the model is summarized. For a variable tested by one
// reachable record in each of two trees of weights 0.5 and 0.25, "splits" gives 2 and "weight"
// 0.75.
py::array_t<double> feature_importance(const PyModel& self, const std::string& kind) {
  modelview::ImportanceKind k;
  if (kind == "splits") {
    k = modelview::ImportanceKind::splits;
  } else if (kind == "weight") {
    k = modelview::ImportanceKind::weight;
  } else {
    throw py::value_error("kind must be \"splits\" or \"weight\", not \"" + kind + "\"");
  }
  return array_of(modelview::feature_importance(modelview::summarize(self.model), k));
}

}  // namespace

// Extends the class that add_model_api() registered; called earlier, the attribute lookup would
// raise. The borrow does not check that the attribute really is the class bound to PyModel.
void add_model_methods(py::module_& m) {
  auto model = py::reinterpret_borrow<py::class_<PyModel>>(m.attr("Model"));
  model.def("to_xgboost", &to_xgboost, py::arg("path"),
            "Writes the model as an xgboost 1.7 JSON model (what bdtconvert --to xgboost "
            "writes): its margin after t trees (iteration_range=(0, t)) equals predict(X, "
            "trees=t) bit for bit for float32 events, NaN (missing) and infinities included.");
  model.def("summary", &summary,
            "What is inside the model, as bdtmodel reports it: trees, records_per_tree, "
            "records, reachable_records, split_records, terminal_records, "
            "unreachable_records, walk_ends_by_depth (walk ends after d comparisons at index d), "
            "splits and weighted_splits (per variable, index 0 is variable 1), "
            "unused_variables (1-based), weight_sum (float32, added as bdteval adds), "
            "weight_first, weight_last, weight_min, weight_max (NaN left out).");
  model.def("feature_importance", &feature_importance, py::arg("kind") = "splits",
            "The 52 variables' importance, index 0 being variable 1: kind=\"splits\" the "
            "reachable split records that test each, over all trees; kind=\"weight\" the same "
            "with each tree's weight instead of 1.");
}

// from_sklearn is a plain function of the module and takes no Model object, so this can run before
// add_model_api() has made the class.
void add_model_exchange(py::module_& m) {
  m.def("from_sklearn", &from_sklearn, py::arg("clf"), py::arg("path"), py::arg("X") = py::none(),
        "Writes a fitted binary sklearn AdaBoostClassifier(algorithm=\"SAMME\") of "
        "DecisionTreeClassifiers to `path` as a treeindex.dat: every tree votes +1 (the second "
        "class, signal) or -1 as its predict() does, for every float32 input; the score is the "
        "SAMME decision function times the weight sum. X, the training events, lets a cut that "
        "12 columns cannot spell exactly be replaced by the nearest one that keeps every "
        "training event on its side. Returns a dict: trees, nodes_per_tree, features, cuts, "
        "cuts_exact (exact for every float32), cuts_exact_on_data, cuts_nearest (exact for no "
        "known events: X not given), inexact_values (weights or purities written as the nearest "
        "value their columns hold: (what, wanted, written)), fits_bdteval.");
}

}  // namespace bdt::python
