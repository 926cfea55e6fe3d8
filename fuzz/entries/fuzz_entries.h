// What one fuzzer execution does with its input, per target. The same
// functions serve the libFuzzer binaries and the corpus replay in the test
// suite, so every kept input is rerun by a plain build too.
//
// Each returns 0 for any input. A broken invariant is reported on stderr
// and the process aborts, so a fuzzer records the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bdt::fuzz {

// The input is treeindex.dat, read into tree set 1 with one event present
// (so the model checks run); accepted models must have walks that stay
// inside the node tables, refused ones must really break a rule.
int model_input(const uint8_t* data, size_t size);

// The input is test.dat; the counts and labels must come out consistent.
int event_input(const uint8_t* data, size_t size);

// The input is an ntuple file handed to the reader used by ntpdump; every
// row of every ntuple is read and every value formatted.
int ntp_input(const uint8_t* data, size_t size);

// The input is one number's text; fixed-column and free-format readings
// must agree with an independent conversion.
int number_input(const uint8_t* data, size_t size);

// Prints "fuzz invariant broken: <what>" (and the name given to
// describe_input, if any) and aborts.
[[noreturn]] void broken(const char* what);

// Names the input being run, for broken()'s message in a replay of files.
void describe_input(const char* name);

}  // namespace bdt::fuzz
