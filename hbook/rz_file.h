// One open ntuple file: its directory, its data records and the log of the
// objects written, in the order RZ would write them.
//
// Objects are placed back to back in one stream of data records (see
// place() in rz_file.cpp); the directory lives in memory and goes to its
// records once, at close. The log (a few words per object) is what lets a run move to
// another layout: the objects are replayed, in order, into a new file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hbook/data_stream.h"
#include "hbook/directory.h"
#include "hbook/layout.h"
#include "hbook/objects.h"
#include "hbook/record_file.h"

namespace bdt::hbook {

struct LoggedObject {
  ObjectKind kind;
  uint8_t slot;            // ntuple 10 or 12 (0 or 1)
  uint32_t number;         // key word 2: buffer number, 0 for a header
  uint32_t date_and_flags; // as in the cycle entry
  ObjectPlace place;
};

class RzFile {
 public:
  // Creates the file with record 1 ("lock record", zeros) and the empty
  // directory in memory.
  RzFile(std::string path, const Layout& layout, uint32_t creation_date);
  // The same bookkeeping without a file behind it (the real one failed).
  RzFile(RecordFile::NoFile, std::string path, const Layout& layout, uint32_t creation_date);

  const Layout& layout() const { return layout_; }
  const std::string& path() const { return file_.path(); }
  uint32_t creation_date() const { return creation_date_; }
  const std::vector<LoggedObject>& log() const { return log_; }

  // Whether an object of `kind` fits within the layout's highest record
  // (counting the directory extension it may need).
  bool has_room_for(ObjectKind kind, int slot) const;

  // Writes an object as a new cycle of key (ID of `slot`, `number`) and
  // returns its cycle number. has_room_for() must have said yes.
  uint32_t write(ObjectKind kind, int slot, uint32_t number, const NtuplePayload& payload,
                 uint32_t date_and_flags);

  // Reads a logged object's words back, in disk order, into `words`.
  void read_object(const ObjectPlace& place, uint32_t* words);

  // Puts every held data record on disk, so objects can be read back.
  void write_out_data() { stream_.write_out(); }

  // The final save: modification date, the last data record, all
  // directory records; then the file is closed.
  void close(uint32_t modification_date);

  void discard() { file_.discard(); }
  // Drops the file without the final save: it has been replaced by a
  // re-laid-out copy and is already unlinked.
  void abandon() { file_.close_replaced(); }
  bool file_usable() const { return file_.usable(); }
  void renamed_to(std::string path) { file_.renamed_to(std::move(path)); }

 private:
  uint32_t records_for(uint32_t length) const;
  ObjectPlace place(const ObjectImage& image);
  void stream(const uint32_t* words, uint32_t count, bool in_disk_order = false);

  Layout layout_;
  uint32_t creation_date_;
  RecordFile file_;
  DataStream stream_;
  Directory directory_;
  CurrentRecord current_;
  uint32_t next_free_record_;      // records are handed out in increasing order
  uint32_t next_continuation_ = 0; // record that receives an object's next words
  std::vector<LoggedObject> log_;
};

}  // namespace bdt::hbook
