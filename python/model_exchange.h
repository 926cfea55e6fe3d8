// The module's functions that move a model between bdteval's file and
// other libraries' forms (python/model_exchange.cpp).
#pragma once

#include <pybind11/pybind11.h>

namespace bdt::python {

void add_model_exchange(pybind11::module_& m);

}  // namespace bdt::python
