// Writes batches of records on a thread of its own, so that the kernel's
// work of taking the data (copying it into the page cache, allocating
// blocks: about half the time of a large run) overlaps with producing the
// next batch. A few batch buffers circulate between the producer and the
// thread; the producer waits only when all of them are in flight.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "hbook/record_file.h"

namespace hbook {

class BackgroundWriter {
 public:
  BackgroundWriter(RecordFile& file, uint32_t batch_records);
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter();  // finishes every batch handed over

  // A buffer of batch_records records to fill (disk order).
  uint32_t* take_buffer();

  // Hands over `buffer` (from take_buffer) holding `count` records for
  // record `first_record` on.
  void write(uint32_t* buffer, uint32_t first_record, uint32_t count);

  // Returns once everything handed over is in the file.
  void finish();

 private:
  static constexpr int kBuffers = 4;
  struct Batch {
    uint32_t* buffer;
    uint32_t first_record;
    uint32_t count;
  };

  void run();

  RecordFile& file_;
  std::vector<std::vector<uint32_t>> storage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t*> free_;  // buffers the producer may take
  std::deque<Batch> pending_;    // handed over, not yet written
  bool writing_ = false;         // the thread holds a batch
  bool stopping_ = false;
  bool threaded_ = false;
  std::thread thread_;
};

}  // namespace hbook
