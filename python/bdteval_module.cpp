// The Python module bdteval: the ntuples of a trelvander.ntp as NumPy
// structured arrays, read by the project's own reader (no text round trip).
//
//   import bdteval
//   bdteval.list("trelvander.ntp")
//   # [{'id': 10, 'title': ..., 'tags': [...], 'entries': n}, ...]
//   a = bdteval.read("trelvander.ntp", 12)
//   # a structured array: fields ntree, energy, ..., each float32
//
// The array is allocated once at its final size and the rows are copied into
// it as they are decoded, with the interpreter lock released; its memory is
// that of the result alone.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "bdteval/version.h"
#include "python/model_api.h"
#include "python/model_exchange.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"

namespace py = pybind11;

namespace bdt::python {
namespace {

// Raised for every file the reader refuses, with the reader's message; for
// a file that does not exist, missing_file_type, which is also Python's
// FileNotFoundError (errno and filename set), so that code written for
// open() catches it.
py::handle error_type;
py::handle missing_file_type;

[[noreturn]] void raise_file_error(const std::string& path, const ntp::Error& e) {
  PyErr_SetString(error_type.ptr(), (path + ": " + e.what()).c_str());
  throw py::error_already_set();
}

// str or os.PathLike, as open() accepts. A NUL byte would end the name the
// system sees early, so that another file would be read: refused, as open()
// refuses it.
std::string path_text(const py::object& path) {
  std::string text = py::module_::import("os").attr("fsdecode")(path).cast<std::string>();
  if (text.find('\0') != std::string::npos) throw py::value_error("path: embedded null byte");
  return text;
}

// Bytes of a title or tag as text; anything outside ASCII stays visible.
py::str text(const std::string& bytes) {
  return py::bytes(bytes).attr("decode")("ascii", "backslashreplace");
}

// Field names for the tags: NumPy needs them unique and non-empty, so an
// empty tag becomes colN and a repeated one gets _N (N the 1-based column).
std::vector<py::str> field_names(const ntp::NtupleInfo& nt) {
  std::vector<py::str> names;
  std::set<std::string> seen;
  for (uint32_t c = 0; c < nt.columns; ++c) {
    std::string name = text(c < nt.tags.size() ? nt.tags[c] : "").cast<std::string>();
    if (name.empty()) name = "col" + std::to_string(c + 1);
    if (!seen.insert(name).second) name += "_" + std::to_string(c + 1);
    seen.insert(name);
    names.emplace_back(name);
  }
  return names;
}

ntp::NtupleFile open_file(const std::string& path) {
  try {
    return ntp::NtupleFile::open(path);
  } catch (const ntp::Error& e) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
      const py::tuple args = py::make_tuple(ENOENT, std::string(e.what()), path);
      PyErr_SetObject(missing_file_type.ptr(), args.ptr());
      throw py::error_already_set();
    }
    raise_file_error(path, e);
  }
}

py::list list_ntuples(const py::object& path_object) {
  const std::string path = path_text(path_object);
  const ntp::NtupleFile file = open_file(path);
  py::list out;
  for (const ntp::NtupleInfo& nt : file.ntuples()) {
    py::list tags;
    for (const py::str& name : field_names(nt)) tags.append(name);
    py::dict entry;
    entry["id"] = nt.id;
    entry["title"] = text(nt.title);
    entry["tags"] = tags;
    entry["entries"] = nt.entries;
    out.append(entry);
  }
  return out;
}

// rows: None (all), an int n (the first n), or a slice with step 1, 0-based
// as in NumPy. Returns the 1-based first row and the count.
std::pair<uint64_t, uint64_t> row_range(const py::object& rows, uint64_t entries) {
  if (rows.is_none()) return {1, entries};
  if (py::isinstance<py::slice>(rows)) {
    py::ssize_t start = 0, stop = 0, step = 0, length = 0;
    if (!rows.cast<py::slice>().compute(static_cast<py::ssize_t>(entries), &start, &stop, &step,
                                        &length)) {
      throw py::error_already_set();
    }
    if (step != 1) throw py::value_error("rows: a slice must have step 1");
    return {static_cast<uint64_t>(start) + 1, static_cast<uint64_t>(length)};
  }
  // Any integer: int, numpy.int64, whatever has __index__.
  if (PyIndex_Check(rows.ptr()) != 0) {
    const auto index = py::reinterpret_steal<py::object>(PyNumber_Index(rows.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow > 0) {
      PyErr_Format(PyExc_OverflowError, "rows: %S is too large (at most %lld)", rows.ptr(),
                   std::numeric_limits<long long>::max());
      throw py::error_already_set();
    }
    if (overflow < 0 || n < 0) throw py::value_error("rows: the number of rows cannot be negative");
    return {1, std::min(static_cast<uint64_t>(n), entries)};
  }
  throw py::type_error("rows must be None, an integer or a slice");
}

py::array read_ntuple(const py::object& path_object, int32_t id, const py::object& rows) {
  const std::string path = path_text(path_object);
  const ntp::NtupleFile file = open_file(path);
  const ntp::NtupleInfo* nt = file.find(id);
  if (nt == nullptr) {
    std::string ids;
    for (const ntp::NtupleInfo& n : file.ntuples()) {
      ids += (ids.empty() ? "" : ", ") + std::to_string(n.id);
    }
    throw py::key_error(path + ": no ntuple " + std::to_string(id) +
                        " (ntuples: " + (ids.empty() ? "none" : ids) + ")");
  }
  const auto [first, count] = row_range(rows, nt->entries);

  py::list fields;
  for (const py::str& name : field_names(*nt)) fields.append(py::make_tuple(name, "=f4"));
  const py::dtype dtype = py::module_::import("numpy").attr("dtype")(fields);
  py::array out(dtype, {static_cast<py::ssize_t>(count)}, {});
  auto* data = static_cast<uint32_t*>(out.mutable_data());

  std::string failure;
  {
    py::gil_scoped_release unlocked;
    try {
      ntp::RowReader reader = file.rows(*nt, first, first + count - 1);
      uint32_t* to = data;
      uint64_t done = 0;
      // A row is valid only until the next call, so each is copied at once.
      for (auto row = reader.next(); !row.empty() && done < count; row = reader.next(), ++done) {
        std::copy(row.begin(), row.end(), to);
        to += nt->columns;
      }
      if (done != count) {
        failure = "ntuple " + std::to_string(id) + " ended after " + std::to_string(done) + " of " +
                  std::to_string(count) + " rows";
      }
    } catch (const ntp::Error& e) { failure = e.what(); }
  }
  if (!failure.empty()) raise_file_error(path, ntp::Error(failure));
  return out;
}

}  // namespace
}  // namespace bdt::python

PYBIND11_MODULE(bdteval, m) {
  using namespace bdt::python;
  m.doc() = "The ntuples of bdteval's trelvander.ntp (HBOOK row-wise ntuples) as NumPy arrays.";
  static py::exception<bdt::ntp::Error> error(m, "Error", PyExc_RuntimeError);
  error_type = error;
  error.doc() = "The file cannot be read: damaged, incomplete or not an ntuple file.";
  const py::tuple missing_bases = py::make_tuple(py::handle(PyExc_FileNotFoundError), error);
  missing_file_type = PyErr_NewExceptionWithDoc(
      "bdteval.MissingFileError",
      "The file does not exist: both bdteval.Error and FileNotFoundError.", missing_bases.ptr(),
      nullptr);
  if (!missing_file_type) throw py::error_already_set();
  m.attr("MissingFileError") = missing_file_type;
  m.attr("__version__") = std::string(bdt::kVersion);
  m.def("list", &list_ntuples, py::arg("path"),
        "The ntuples of the file, in ID order: a list of dicts with keys id, title, tags and "
        "entries.");
  m.def("read", &read_ntuple, py::arg("path"), py::arg("id"), py::arg("rows") = py::none(),
        "The rows of ntuple `id` as a NumPy structured array, one float32 field (native byte "
        "order) per tag, values bit for bit as stored. rows: None for all, an int n for the "
        "first n, or a slice (0-based, step 1).");
  add_model_exchange(m);
  add_model_api(m);
  add_model_methods(m);
}
