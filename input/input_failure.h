// How an input failure ends the run: one line on standard error and the
// input-failure exit status. Control never returns to the caller.
#pragma once

#include <string>
#include <string_view>

namespace bdt {

inline constexpr int kInputFailureStatus = 1;

[[noreturn]] void input_failure(const std::string& message);

// What input_failure does with the message. The program's handler prints
// it and exits; a harness that runs the readers many times in one process
// installs one that throws instead. A handler must not return.
using InputFailureHandler = void (*)(const std::string& message);
void set_input_failure_handler(InputFailureHandler handler);

// A problem that leaves the run and its results as they are but that the
// user should know of: "bdteval: warning: MESSAGE" on standard error, or
// what the installed handler does with it (harnesses collect or drop them).
void input_warning(const std::string& message);
using InputWarningHandler = void (*)(const std::string& message);
void set_input_warning_handler(InputWarningHandler handler);  // nullptr: the default

// `text` in double quotes, with control and non-ASCII bytes escaped (\xNN)
// and long text cut, so that a diagnostic stays on one readable line.
std::string quoted(std::string_view text);

}  // namespace bdt
