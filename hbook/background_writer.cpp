/*
 * Queues filled buffers under one mutex for a thread that starts with the first write and takes
 * them in the order handed over. A buffer goes from free_ through pending_ to the file and back to
 * free_; one condition variable serves the producer, the thread and finish().
 */
#include "hbook/background_writer.h"

#include <system_error>

#include "hbook/layout.h"

namespace hbook {

BackgroundWriter::BackgroundWriter(RecordFile& file, uint32_t batch_records) : file_(file) {
  storage_.assign(kBuffers, std::vector<uint32_t>(size_t{batch_records} * kRecordWords, 0));
  for (auto& s : storage_) free_.push_back(s.data());
}

BackgroundWriter::~BackgroundWriter() {
  finish();
  if (threaded_) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
}

uint32_t* BackgroundWriter::take_buffer() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !free_.empty(); });
  uint32_t* b = free_.back();
  free_.pop_back();
  return b;
}

void BackgroundWriter::write(uint32_t* buffer, uint32_t first_record, uint32_t count) {
  // While threaded_ is false nothing has been queued, so the direct write below cannot overtake an
  // earlier batch.
  if (!threaded_) {
    try {
      thread_ = std::thread(&BackgroundWriter::run, this);
      threaded_ = true;
    } catch (const std::system_error&) {
      // No thread to be had: write in the caller's time.
      file_.write_records(first_record, buffer, count);
      std::lock_guard lock(mutex_);
      free_.push_back(buffer);
      return;
    }
  }
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({buffer, first_record, count});
  }
  changed_.notify_all();
}

void BackgroundWriter::finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void BackgroundWriter::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopping, nothing left
    const Batch batch = pending_.front();
    pending_.pop_front();
    // Set before the lock is dropped: pending_ may be empty while this batch is still being
    // written, and finish() must keep waiting then.
    writing_ = true;
    // Unlocked during the write so that the producer can take and hand over other buffers.
    lock.unlock();
    file_.write_records(batch.first_record, batch.buffer, batch.count);
    lock.lock();
    writing_ = false;
    free_.push_back(batch.buffer);
    changed_.notify_all();
  }
}

}  // namespace hbook
