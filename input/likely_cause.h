// The mistakes a user makes with the input files before any field is wrong:
// an editor's byte-order mark at the start, or the two files swapped. They
// are recognised from the first bytes of a file, only once something has
// gone wrong, so that the reading itself stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace bdt {

// The first line holds two integers and nothing else: the counts that open
// an event file (a model's header line has 13 fields).
bool looks_like_event_counts(std::string_view first_line);

// The cause, in the user's words, of a problem with the input `file` (test.dat
// or treeindex.dat) whose first bytes are `head`; empty when none is seen.
std::string likely_cause(std::string_view file, std::string_view head);

// A failure message of the readers with the likely cause put first and the
// message after it in parentheses, or the message as it is. The file the
// message names is read again from the current directory for the purpose.
std::string with_likely_cause(const std::string& message);

}  // namespace bdt
