// A whole file written in one go, never in place: the text goes to a fresh
// temporary file beside it, which is flushed to disk and then renamed over
// the name, so that a failure leaves the previous file as it was.
#pragma once

#include <string>
#include <string_view>

namespace bdt::exchange {

// Throws std::runtime_error naming the file and the system's reason.
void write_whole_file(const std::string& path, std::string_view text);

}  // namespace bdt::exchange
