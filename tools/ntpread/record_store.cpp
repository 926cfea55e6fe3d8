/*
 * Turns 1-based record and word numbers into byte offsets in a ByteSource and delivers the words
 * in host order. The constructor fixes the number of whole records once, and read_words holds each
 * request to it, which keeps a partial last record out of reach. Only a reference to the source is
 * stored, so the source must outlive the store.
 */
#include "tools/ntpread/record_store.h"

#include <string>

#include "format/big_endian.h"
#include "tools/ntpread/ntp_error.h"

namespace bdt::ntp {

RecordStore::RecordStore(const ByteSource& source, bool partial_last_record)
    : source_(source), record_count_(source.size() / format::kRecordBytes) {
  cut_off_ = source.size() % format::kRecordBytes != 0;
  if (cut_off_ && !partial_last_record) {
    throw Error("file size " + std::to_string(source.size()) +
                " bytes is not a whole number of 4096-byte records (truncated? ntpdump --salvage "
                "recovers its whole row buffers)");
  }
}

void RecordStore::read_words(uint64_t record, uint64_t word, std::span<uint32_t> out) const {
  if (record < 1 || record > record_count_ || word < 1 || word > format::kRecordWords) {
    throw Error("record " + std::to_string(record) + " word " + std::to_string(word) +
                " is outside the file (" + std::to_string(record_count_) + " records)");
  }
  // Record 3, word 5 gives 2 * 1024 + 4 = 2052, so reading starts at byte 8208. The range check
  // above keeps the next subtraction from wrapping.
  const uint64_t first = (record - 1) * format::kRecordWords + (word - 1);
  const uint64_t available = record_count_ * format::kRecordWords - first;
  if (out.size() > available) {
    throw Error(std::to_string(out.size()) + " words from record " + std::to_string(record) +
                " word " + std::to_string(word) + " run past the end of the file (" +
                std::to_string(record_count_) + " records)");
  }
  source_.read(4 * first, std::as_writable_bytes(out));
  format::big_endian_to_host(out);
}

}  // namespace bdt::ntp
