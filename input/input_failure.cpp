/*
 * Turns failure and warning messages into output through two replaceable handlers, held as
 * process-wide state. A failure goes to its handler and never comes back to the caller, while a
 * warning returns and the run goes on. Readers build the text of such messages with the escaping
 * helper at the end.
 */
#include "input/input_failure.h"

#include <cstdio>
#include <cstdlib>

#include "input/likely_cause.h"

namespace bdt {

namespace {

void print_and_exit(const std::string& message) {
  // Flushed first, so that results already printed come out ahead of the message when both streams
  // share a terminal or a file.
  std::fflush(stdout);
  // The run's own files are on disk under their names: the likely cause
  // can be looked for there.
  std::fprintf(stderr, "bdteval: %s\n", with_likely_cause(message).c_str());
  std::exit(kInputFailureStatus);
}

void print_warning(const std::string& message) {
  std::fprintf(stderr, "bdteval: warning: %s\n", message.c_str());
}

InputFailureHandler failure_handler = print_and_exit;
InputWarningHandler warning_handler = print_warning;

}  // namespace

void set_input_failure_handler(InputFailureHandler handler) {
  // A null handler restores the default, so the pointer can be called without a test.
  failure_handler = handler ? handler : print_and_exit;
}

void set_input_warning_handler(InputWarningHandler handler) {
  warning_handler = handler ? handler : print_warning;
}

void input_warning(const std::string& message) { warning_handler(message); }

void input_failure(const std::string& message) {
  failure_handler(message);
  std::abort();  // a handler that returns breaks the readers' assumptions
}

std::string quoted(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string out = "\"";
  // The limit counts input bytes, not printed ones: a tab becomes the four characters \x09, so 60
  // bytes can print as 240.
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
