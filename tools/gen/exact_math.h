#pragma once
// Functions the generator needs beyond + - * / and sqrt, written in plain
// arithmetic so their results do not depend on the platform's maths library.

namespace bdt::gen {

// Natural logarithm of x > 0.
double natural_log(double x);

}  // namespace bdt::gen
