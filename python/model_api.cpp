// bdteval.Model(path): a treeindex.dat read by bdteval's reader, scoring
// NumPy arrays of events bit for bit as bdteval does, with the interpreter
// lock released; bdteval.read_events(path): a test.dat as arrays.
#include "python/model_api.h"

#include <bdteval/model.h>
#include <pybind11/eval.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace py = pybind11;

namespace bdt::python {
namespace {

// The C calls that receive the name stop at a NUL byte, so "a.dat", NUL, "x" would open "a.dat";
// such a name is refused instead.
std::string path_text(const py::object& path) {
  std::string text = py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
  if (text.find('\0') != std::string::npos) throw py::value_error("path: embedded null byte");
  return text;
}

// A refused file raises bdteval.Error with the reader's message; one that
// does not exist bdteval.MissingFileError (a FileNotFoundError), as the
// ntuple functions do.
[[noreturn]] void raise_model_error(const std::string& path, const ModelError& e) {
  // The exception types are looked up when an error is raised; the import only finds the loaded
  // module again.
  const py::module_ module = py::module_::import("bdteval");
  struct stat info {};
  // The file is looked for only after loading has failed, and only ENOENT counts as missing: a
  // file without read permission exists and raises bdteval.Error.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    // OSError takes three arguments as errno, strerror and filename; from a single string those
    // attributes would stay None.
    const py::tuple args = py::make_tuple(ENOENT, std::string(e.what()), path);
    PyErr_SetObject(module.attr("MissingFileError").ptr(), args.ptr());
  } else {
    PyErr_SetString(module.attr("Error").ptr(), e.what());
  }
  throw py::error_already_set();
}

// A NumPy array owning `data`, without a copy.
template <typename T>
py::array_t<T> owned_array(std::vector<T>&& data, std::vector<py::ssize_t> shape) {
  // The vector moves to the heap so that its buffer outlives this call. The capsule is the array's
  // base object and deletes the vector when the last array using it is gone; without a base
  // pybind11 would copy the values.
  auto* held = new std::vector<T>(std::move(data));
  py::capsule owner(held, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, held->data(), owner);
}

PyModel load(const py::object& path_object) {
  const std::string path = path_text(path_object);
  try {
    return {Model::load(path), path};
  } catch (const ModelError& e) { raise_model_error(path, e); }
}

// X as float32 rows of 52 values the library can read in place: float32 as
// it is when its values are contiguous within a row, other numeric arrays
// converted.
py::array_t<float> event_rows(const py::handle& x) {
  const py::array a = py::array::ensure(x);
  if (!a) throw py::value_error("X is not an array of numbers");
  // Floating, signed, unsigned and boolean kinds pass. The rest must stop here, since the forced
  // cast below would accept some of them with loss, such as complex numbers without their
  // imaginary part.
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
    throw py::value_error("X holds " + py::str(a.dtype()).cast<std::string>() +
                          " values; expected numbers");
  if (a.ndim() != 2 || a.shape(1) != Model::kValues) {
    std::string shape = "(";
    for (py::ssize_t d = 0; d < a.ndim(); ++d)
      shape += (d ? ", " : "") + std::to_string(a.shape(d));
    throw py::value_error("X has shape " + shape + (a.ndim() == 1 ? ",)" : ")") +
                          ", expected (n, " + std::to_string(Model::kValues) + ")");
  }
  // score() takes one pointer and a row stride counted in floats, so the byte stride must divide
  // by 4, a row's values must be adjacent, and rows must neither overlap nor run backwards. X[::2]
  // of a C-ordered float32 array has a row stride of 416 bytes and is read in place; X[::-1] has a
  // negative stride and a broadcast row has stride 0, so both are copied.
  const bool in_place =
      a.dtype().is(py::dtype::of<float>()) && a.strides(1) == sizeof(float) && a.strides(0) >= 0 &&
      a.strides(0) % static_cast<py::ssize_t>(sizeof(float)) == 0 &&
      (a.shape(0) < 2 || a.strides(0) >= Model::kValues * static_cast<py::ssize_t>(sizeof(float)));
  if (in_place) return py::reinterpret_borrow<py::array_t<float>>(a);
  return py::array_t<float, py::array::c_style | py::array::forcecast>::ensure(a);
}

// None: all trees; anything with __index__ (int, NumPy integers): one count,
// a 1-D result; otherwise a sequence of counts, one column each.
std::vector<int32_t> tree_counts(const Model& model, const py::handle& trees, bool& one) {
  if (trees.is_none()) {
    one = true;
    return {model.n_trees()};
  }
  // operator.index takes integers only: 3.0 is refused rather than truncated.
  const py::object index = py::module_::import("operator").attr("index");
  const auto count = [&](const py::handle& item) {
    long long t;
    try {
      t = index(item).cast<long long>();
    } catch (const py::error_already_set&) {
      throw py::value_error("trees: " + py::repr(item).cast<std::string>() +
                            " is not a tree count");
    }
    // 0 is a valid count, the score before any tree. The upper bound comes from the model, so the
    // narrowing to int32_t below cannot overflow.
    if (t < 0 || t > model.n_trees())
      throw py::value_error("trees: " + std::to_string(t) + " outside 0.." +
                            std::to_string(model.n_trees()) + ", the trees of the model");
    return static_cast<int32_t>(t);
  };
  // A NumPy array has __index__, which only a 0-d integer array answers.
  const bool array = py::isinstance<py::array>(trees);
  // An array is judged by its dimensions: np.array(5) is one count and gives shape (n,), while
  // np.array([5]) and [5] are sequences and give (n, 1).
  one = array ? py::reinterpret_borrow<py::array>(trees).ndim() == 0
              : py::hasattr(trees, "__index__");
  if (one) return {count(trees)};
  if (!py::isinstance<py::sequence>(trees) && !py::isinstance<py::array>(trees))
    throw py::value_error("trees: expected None, a tree count or a sequence of them");
  std::vector<int32_t> counts;
  for (const py::handle item : py::reinterpret_borrow<py::object>(trees))
    counts.push_back(count(item));
  return counts;
}

py::array_t<float> predict(const PyModel& self, const py::handle& x, const py::handle& trees,
                           int threads) {
  if (threads < 0) throw py::value_error("threads: expected 0 (every processor) or more");
  bool one = false;
  const std::vector<int32_t> counts = tree_counts(self.model, trees, one);
  // This must stay alive until score() returns: `events` points into its buffer, which may be a
  // converted copy that nothing else holds.
  const py::array_t<float> rows = event_rows(x);
  const auto n = static_cast<size_t>(rows.shape(0));
  // NumPy gives the stride of an axis of length 0 or 1 no meaning, so the packed row length is
  // used then. For a row stride of 416 bytes the result is 416 / 4 = 104.
  const size_t stride = n > 1 ? static_cast<size_t>(rows.strides(0)) / sizeof(float)
                              : static_cast<size_t>(Model::kValues);
  std::vector<py::ssize_t> shape = {static_cast<py::ssize_t>(n)};
  if (!one) shape.push_back(static_cast<py::ssize_t>(counts.size()));
  py::array_t<float> out(shape);
  const float* events = rows.data();
  float* scores = out.mutable_data();
  {
    py::gil_scoped_release unlocked;
    self.model.score(events, n, stride, counts, scores, threads);
  }
  return out;
}

// Pickled as the parts of the model, not its path, so that a worker without
// the file can unpickle it.
py::tuple get_state(const PyModel& self) {
  // set_state() relies on the order header, weights, nodes, path. The records are stored as raw
  // memory, so a change to the layout of Header or Node changes the pickle format as well.
  const Model::Header& h = self.model.header();
  const std::span<const Model::Node> nodes = self.model.nodes();
  const std::span<const float> weights = self.model.weights();
  return py::make_tuple(
      py::bytes(reinterpret_cast<const char*>(&h), sizeof h),
      py::bytes(reinterpret_cast<const char*>(weights.data()), weights.size_bytes()),
      py::bytes(reinterpret_cast<const char*>(nodes.data()), nodes.size_bytes()), self.path);
}

// Rebuilds the records whose bytes get_state() stored. A length that is not a whole number of
// records is refused: 10 bytes cannot be floats of 4. T must be trivially copyable for the memcpy.
template <typename T>
std::vector<T> items_of(const py::bytes& bytes) {
  const std::string text = bytes;
  if (text.size() % sizeof(T) != 0) throw py::value_error("a damaged bdteval.Model pickle");
  std::vector<T> items(text.size() / sizeof(T));
  std::memcpy(items.data(), text.data(), text.size());
  return items;
}

// The tuple's size, the single header and from_records' own checks are all passed before a model
// exists. A failure is a ValueError, not bdteval.Error, as no file is being read.
PyModel set_state(const py::tuple& state) {
  if (state.size() != 4) throw py::value_error("a damaged bdteval.Model pickle");
  const auto header = items_of<Model::Header>(state[0].cast<py::bytes>());
  if (header.size() != 1) throw py::value_error("a damaged bdteval.Model pickle");
  try {
    return {Model::from_records(header[0], items_of<float>(state[1].cast<py::bytes>()),
                                items_of<Model::Node>(state[2].cast<py::bytes>())),
            state[3].cast<std::string>()};
  } catch (const ModelError& e) {
    throw py::value_error(std::string("a damaged bdteval.Model pickle: ") + e.what());
  }
}

py::array node_table(const PyModel& self) {
  const py::object numpy = py::module_::import("numpy");
  // Field order and types must match Model::Node in memory, because the records are copied below
  // as raw bytes. The size check catches a field added to Node, but not two fields exchanged.
  const py::object dtype = numpy.attr("dtype")(
      py::eval("[('purity_ge', '<f4'), ('purity_lt', '<f4'), ('next_ge', '<i4'), "
               "('next_lt', '<i4'), ('cut_var', '<i4'), ('cut_value', '<f4')]"));
  static_assert(sizeof(Model::Node) == 24);
  const std::span<const Model::Node> nodes = self.model.nodes();
  // Each row of the table is one tree's block of consecutive records. A negative record count is
  // taken as 0, since an array dimension cannot be negative.
  const py::ssize_t trees = self.model.n_trees(),
                    per_tree = std::max(self.model.nodes_per_tree(), 0);
  py::array out(py::dtype::from_args(dtype), {trees, per_tree});
  if (!nodes.empty()) std::memcpy(out.mutable_data(), nodes.data(), nodes.size_bytes());
  return out;
}

std::string repr(const PyModel& self) {
  return "bdteval.Model(" + py::repr(py::str(self.path)).cast<std::string>() +
         ", n_trees=" + std::to_string(self.model.n_trees()) +
         ", nodes_per_tree=" + std::to_string(self.model.nodes_per_tree()) +
         ", purity_cut=" + py::repr(py::float_(self.model.purity_cut())).cast<std::string>() + ")";
}

py::object read_events(const py::object& path_object, const py::object& events_type) {
  const std::string path = path_text(path_object);
  // Declared outside the block so that it survives it. When the reader throws, `unlocked` is
  // destroyed before the handler runs, so raise_model_error() has the interpreter lock it needs to
  // call Python.
  EventSample sample;
  try {
    py::gil_scoped_release unlocked;
    sample = bdt::read_events(path);
  } catch (const ModelError& e) { raise_model_error(path, e); }
  // The count is taken before the vectors are moved out of the sample.
  const auto n = static_cast<py::ssize_t>(sample.size());
  return events_type(owned_array(std::move(sample.values), {n, Model::kValues}),
                     owned_array(std::move(sample.labels), {n}), sample.signal_count,
                     sample.background_count);
}

}  // namespace

// Must run before add_model_methods(), which fetches the Model class from the module to extend it.
void add_model_api(py::module_& m) {
  py::class_<PyModel>(m, "Model",
                      "A treeindex.dat read by bdteval's reader and checks (any number of trees "
                      "and records); predict() scores events as bdteval does, bit for bit.")
      .def(py::init(&load), py::arg("path"))
      .def_property_readonly("n_trees", [](const PyModel& s) { return s.model.n_trees(); })
      .def_property_readonly("nodes_per_tree",
                             [](const PyModel& s) { return s.model.nodes_per_tree(); })
      .def_property_readonly("purity_cut", [](const PyModel& s) { return s.model.purity_cut(); })
      .def_property_readonly(
          "weights",
          [](const PyModel& s) {
            const std::span<const float> w = s.model.weights();
            return py::array_t<float>(static_cast<py::ssize_t>(w.size()), w.data());
          },
          "The tree weights, float32, one per tree (a copy).")
      .def_property_readonly("nodes", &node_table,
                             "The node records, an (n_trees, nodes_per_tree) structured array "
                             "with the fields of a node line (purity_ge, purity_lt, next_ge, "
                             "next_lt, cut_var, cut_value; records 1-based as next_* count "
                             "them), a copy.")
      .def_property_readonly("path", [](const PyModel& s) { return s.path; })
      .def("predict", &predict, py::arg("X"), py::arg("trees") = py::none(), py::arg("threads") = 0,
           "Scores of the events X, an (n, 52) array (float32 used as it is, other numbers "
           "converted to float32): trees=None the score after all trees and an int t the score "
           "after t trees, as an (n,) float32 array; a sequence of tree counts an (n, "
           "len(trees)) array, one column per count. threads=0 uses every processor, 1 the "
           "calling thread only; the result is the same for any count.")
      .def("__repr__", &repr)
      .def(py::pickle(&get_state, &set_state));

  // The type is made once, at import, and captured by the function below, so every call returns
  // instances of the same class.
  const py::object events_type =
      py::module_::import("collections")
          .attr("namedtuple")("Events", "values labels signal_count background_count");
  // Pickle finds a class by its module and name, so both this and the attribute Events are needed
  // for results to be pickled.
  events_type.attr("__module__") = "bdteval";
  m.attr("Events") = events_type;
  m.def(
      "read_events",
      [events_type](const py::object& path) { return read_events(path, events_type); },
      py::arg("path"),
      "A test.dat read by bdteval's reader (any number of events): Events(values, labels, "
      "signal_count, background_count), values an (n, 52) float32 array, labels +1 for the "
      "first signal_count events and -1 after, as bdteval labels them.");
}

}  // namespace bdt::python
