#include "input/input_failure.h"

#include <cstdio>
#include <cstdlib>

namespace bdt {

namespace {

void print_and_exit(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "bdteval: %s\n", message.c_str());
  std::exit(kInputFailureStatus);
}

InputFailureHandler failure_handler = print_and_exit;

}  // namespace

void set_input_failure_handler(InputFailureHandler handler) {
  failure_handler = handler ? handler : print_and_exit;
}

void input_failure(const std::string& message) {
  failure_handler(message);
  std::abort();  // a handler that returns breaks the readers' assumptions
}

std::string quoted(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string out = "\"";
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  if (text.size() > kShown) out += "...";
  out.push_back('"');
  return out;
}

}  // namespace bdt
