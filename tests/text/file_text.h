// What a test wrote into a temporary file, read back from its start.
#pragma once

#include <cstdio>
#include <string>

namespace bdt::text::test {

// The whole text of `file`; the file is closed.
inline std::string read_and_close(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

}  // namespace bdt::text::test
