// An ntuple file through the reader that ntpdump uses, as bytes in memory.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/file_format.h"
#include "fuzz/entries/support.h"
#include "tools/ntpread/ntp_error.h"
#include "tools/ntpread/ntuple_file.h"
#include "tools/text/value_format.h"

namespace bdt::fuzz {
namespace {

constexpr size_t kRecordBytes = format::kRecordBytes;

// Ntuple files are mostly zeros, so the kept corpus stores them sparse:
// this line, the file size, then pieces of (offset, length, bytes), all
// numbers 32-bit big-endian; the bytes between pieces are zero.
constexpr std::string_view kSparseMagic = "sparse ntp\n";
constexpr uint32_t kSparseMaxSize = 1 << 24;

uint32_t load32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

std::optional<std::vector<std::byte>> unsparse(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.starts_with(kSparseMagic) || size < kSparseMagic.size() + 4) return std::nullopt;
  size_t at = kSparseMagic.size();
  const uint32_t total = load32(data + at);
  at += 4;
  if (total > kSparseMaxSize) return std::nullopt;
  std::vector<std::byte> file(total);
  while (at < size) {
    if (size - at < 8) return std::nullopt;
    const uint32_t offset = load32(data + at), length = load32(data + at + 4);
    at += 8;
    if (offset > total || length > total - offset || length > size - at) return std::nullopt;
    if (length > 0) std::memcpy(file.data() + offset, data + at, length);  // data() may be null
    at += length;
  }
  return file;
}

void format_value(uint32_t bits) {
  char digits[text::kMaxValueChars + 1];
  char* end = text::format_hex(digits, bits);
  require(end - digits == 8, "hex text is not 8 digits");
  end = text::format_decimal(digits, bits);
  require(end > digits && static_cast<size_t>(end - digits) <= text::kMaxValueChars,
          "decimal text longer than promised");
  *end = '\0';
  float value;
  std::memcpy(&value, &bits, 4);
  const float back = std::strtof(digits, nullptr);
  if (value == value) {
    uint32_t back_bits;
    std::memcpy(&back_bits, &back, 4);
    require(back_bits == bits, "decimal text does not read back to the same value");
  } else {
    require(back != back, "NaN text does not read back as NaN");
  }
}

void read_all(std::span<const std::byte> bytes) {
  try {
    const ntp::NtupleFile file = ntp::NtupleFile::from_memory(bytes);
    for (const ntp::NtupleInfo& nt : file.ntuples()) {
      require(nt.tags.size() == nt.columns, "an ntuple lists other than one tag per column");
      ntp::RowReader rows = file.rows(nt);
      uint64_t count = 0;
      for (auto row = rows.next(); !row.empty(); row = rows.next()) {
        require(row.size() == nt.columns, "a row with other than one value per column");
        ++count;
        for (const uint32_t bits : row) format_value(bits);
      }
      require(count == nt.entries, "the rows read are not the ntuple's entries");
    }
  } catch (const ntp::Error&) {}
}

}  // namespace

int ntp_input(const uint8_t* data, size_t size) {
  const auto file = unsparse(data, size);
  const auto bytes =
      file ? std::span<const std::byte>(*file) : std::as_bytes(std::span(data, size));
  read_all(bytes);
  // Byte-level mutation seldom keeps a whole number of records, which the
  // reader checks first; the same bytes padded with zeros get further.
  if (bytes.size() % kRecordBytes != 0 && bytes.size() > kRecordBytes) {
    std::vector<std::byte> padded(bytes.begin(), bytes.end());
    padded.resize((bytes.size() / kRecordBytes + 1) * kRecordBytes);
    read_all(padded);
  }
  return 0;
}

}  // namespace bdt::fuzz
