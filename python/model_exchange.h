// The module's functions that move a model between bdteval's file and
// other libraries' forms (python/model_exchange.cpp).
#pragma once

#include <pybind11/pybind11.h>

namespace bdt::python {

void add_model_exchange(pybind11::module_& m);

// Model.to_xgboost, Model.summary, Model.feature_importance: added to
// bdteval.Model once add_model_api has made it.
void add_model_methods(pybind11::module_& m);

}  // namespace bdt::python
