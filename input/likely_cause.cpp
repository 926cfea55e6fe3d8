#include "input/likely_cause.h"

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

}  // namespace

bool looks_like_event_counts(std::string_view line) {
  const auto fields = tokens(line, " \t,");
  return fields.size() == 2 && is_integer(fields[0]) && is_integer(fields[1]);
}

std::string likely_cause(std::string_view file, std::string_view head) {
  const std::string name(file);
  if (head.starts_with("\xEF\xBB\xBF"))
    return name + " starts with a UTF-8 byte-order mark; save it without one";
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
    return name +
           " is UTF-16 text; save it as plain text (ASCII, or UTF-8 without a byte-order mark)";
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
