#include "tests/input/reference/free_format.h"

#include "input/number_text.h"

namespace bdt::test::reference {
namespace {

// A line end counts as a blank. Tabs and carriage returns are taken as
// blanks too, as files edited on other systems carry them.
bool is_blank(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }
bool ends_token(int c) { return c == TextFile::kEnd || is_blank(c) || c == ',' || c == '/'; }

}  // namespace

void FreeFormatReader::begin_read() {
  expect_separator_ = false;
  slash_seen_ = false;
  repeats_left_ = 0;
  repeated_.clear();
}

FreeFormatReader::Item FreeFormatReader::convert(const std::string& text, bool real,
                                                 int32_t* integer_out, float* real_out) {
  if (text.empty()) return Item::null;
  if (real) return parse_real_exact(text, RealForm{}, *real_out) ? Item::value : Item::bad;
  return parse_int32_exact(text, *integer_out) ? Item::value : Item::bad;
}

FreeFormatReader::Item FreeFormatReader::next(bool real, int32_t* integer_out, float* real_out) {
  if (slash_seen_) return Item::slash;
  if (repeats_left_ > 0) {
    --repeats_left_;
    return convert(repeated_, real, integer_out, real_out);
  }

  for (;;) {
    file_.skip_while(is_blank);
    const int c = file_.peek();
    if (c == TextFile::kEnd) return Item::end_of_file;
    if (c == ',') {
      file_.get();
      if (expect_separator_) {  // the comma after a value
        expect_separator_ = false;
        continue;
      }
      return Item::null;  // nothing between two commas, or before the first
    }
    if (c == '/') {
      file_.get();
      slash_seen_ = true;
      return Item::slash;
    }
    break;
  }

  item_line_ = file_.line();
  token_.clear();
  if (!file_.take_until(token_, kMaxToken, ends_token)) return Item::bad;
  expect_separator_ = true;

  // r*c and r*: a positive repeat count, then the value or nothing.
  const size_t star = token_.find('*');
  if (star != std::string::npos && star > 0 && token_.find_first_not_of("0123456789") == star) {
    int32_t count = 0;
    if (!parse_int32_exact(std::string_view(token_).substr(0, star), count) || count <= 0)
      return Item::bad;
    repeated_ = token_.substr(star + 1);
    repeats_left_ = count - 1;
    return convert(repeated_, real, integer_out, real_out);
  }
  return convert(token_, real, integer_out, real_out);
}

}  // namespace bdt::test::reference
