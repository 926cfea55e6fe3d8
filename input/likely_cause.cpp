#include "input/likely_cause.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "input/readers.h"

namespace bdt {
namespace {

constexpr size_t kHeadBytes = 4096;

std::string_view first_line(std::string_view head) {
  std::string_view line = head.substr(0, head.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::vector<std::string_view> tokens(std::string_view line, std::string_view separators) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while ((i = line.find_first_not_of(separators, i)) != std::string_view::npos) {
    const size_t end = line.find_first_of(separators, i);
    out.push_back(line.substr(i, end == std::string_view::npos ? end : end - i));
    i = end;
  }
  return out;
}

bool is_integer(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_number(std::string_view t) {
  return t.find_first_of("0123456789") != std::string_view::npos &&
         t.find_first_not_of("0123456789+-.EeDd") == std::string_view::npos;
}

// A model's header line: 13 blank-separated numbers (every field is written
// after a blank), the first a real with a decimal point.
bool looks_like_model_header(std::string_view line) {
  const auto fields = tokens(line, " \t");
  if (fields.size() != 13 || fields[0].find('.') == std::string_view::npos) return false;
  for (std::string_view f : fields) {
    if (!is_number(f)) return false;
  }
  return true;
}

std::string read_head(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

// The input file a reader's message is about: it starts with the name.
const char* file_of(const std::string& message) {
  for (const char* name : {kEventFile, kModelFile}) {
    const std::string_view n(name);
    if (message.size() > n.size() && message.starts_with(n) &&
        (message[n.size()] == ',' || message[n.size()] == ':'))
      return name;
  }
  return nullptr;
}

// UTF-16 or UTF-32 text, from its byte-order mark or, without one, from
// the zero bytes that pad every character of ASCII text, in words for a
// message; nullptr for neither. UTF-32 first: its little-endian mark starts with UTF-16's.
const char* wide_encoding(std::string_view head) {
  if (head.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
      head.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return "is UTF-32 text";
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return "is UTF-16 text";
  // Without a mark: in the first bytes (whole characters of either), which
  // positions of every four hold zeros, and which do not.
  const size_t n = std::min<size_t>(head.size(), 64) / 4 * 4;
  if (n < 8) return nullptr;
  unsigned zero[4] = {}, nonzero[4] = {};
  for (size_t i = 0; i < n; ++i) {
    if (head[i] == '\0')
      ++zero[i % 4];
    else
      ++nonzero[i % 4];
  }
  const unsigned quarter = static_cast<unsigned>(n / 4);
  const auto all_zero = [&](int at) { return zero[at] == quarter; };
  const auto text = [&](int at) { return nonzero[at] > 0; };
  if ((all_zero(1) && all_zero(2) && all_zero(3) && text(0)) ||
      (all_zero(0) && all_zero(1) && all_zero(2) && text(3)))
    return "looks like UTF-32 text without a byte-order mark";
  if ((all_zero(1) && all_zero(3) && text(0) && text(2)) ||
      (all_zero(0) && all_zero(2) && text(1) && text(3)))
    return "looks like UTF-16 text without a byte-order mark";
  return nullptr;
}

}  // namespace

bool looks_like_event_counts(std::string_view line) {
  const auto fields = tokens(line, " \t,");
  return fields.size() == 2 && is_integer(fields[0]) && is_integer(fields[1]);
}

std::string likely_cause(std::string_view file, std::string_view head) {
  const std::string name(file);
  if (head.starts_with("\xEF\xBB\xBF"))
    return name + " starts with a UTF-8 byte-order mark; save it without one";
  if (const char* encoding = wide_encoding(head))
    return name + " " + encoding +
           "; save it as plain text (ASCII, or UTF-8 without a byte-order mark)";
  const std::string_view line = first_line(head);
  const std::string swapped =
      std::string(": are ") + kEventFile + " and " + kModelFile + " swapped?";
  if (file == kEventFile && looks_like_model_header(line))
    return name + ": this looks like a tree-model file" + swapped;
  if (file == kModelFile && looks_like_event_counts(line))
    return name + ": this looks like an event file" + swapped;
  return {};
}

std::string with_likely_cause(const std::string& message) {
  const char* file = file_of(message);
  if (file == nullptr) return message;
  const std::string cause = likely_cause(file, read_head(file));
  return cause.empty() ? message : cause + " (" + message + ")";
}

}  // namespace bdt
