// The module's model and event reader: bdteval.Model, bdteval.read_events
// (python/model_api.cpp), on the bdteval::model library.
#pragma once

#include <bdteval/model.h>
#include <pybind11/pybind11.h>

#include <string>

namespace bdt::python {

// The model as Python holds it: the library's model and the path it came
// from (python/model_exchange.cpp adds methods to the same class).
struct PyModel {
  Model model;
  std::string path;
};

void add_model_api(pybind11::module_& m);

}  // namespace bdt::python
