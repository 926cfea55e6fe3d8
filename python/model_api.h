// The module's model and event reader: bdteval.Model, bdteval.read_events
// (python/model_api.cpp), on the bdteval::model library.
#pragma once

#include <pybind11/pybind11.h>

namespace bdt::python {

void add_model_api(pybind11::module_& m);

}  // namespace bdt::python
