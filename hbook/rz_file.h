// One open ntuple file: its directory and its data records, written in the
// order RZ would write them.
//
// Objects are placed back to back in one stream of data records; where
// each goes, and when the directory takes a record of its own, is the
// record allocation of format/record_plan.h, the same rule the program
// plans its file with. The directory lives in memory and goes to its
// records once, at close.
#pragma once

#include <cstdint>
#include <string>

#include "format/record_plan.h"
#include "hbook/data_stream.h"
#include "hbook/directory.h"
#include "hbook/layout.h"
#include "hbook/objects.h"
#include "hbook/record_file.h"

namespace bdt::hbook {

class RzFile {
 public:
  // Creates the file with record 1 ("lock record", zeros) and the empty
  // directory in memory.
  RzFile(std::string path, const Layout& layout, uint32_t creation_date);

  const Layout& layout() const { return layout_; }
  const std::string& path() const { return file_.path(); }

  // Whether an object of `kind` fits within the layout's highest record
  // (counting the directory extension it may need).
  bool has_room_for(ObjectKind kind, int slot) const;

  // Writes an object as a new cycle of key (ID of `slot`, `number`) and
  // returns its cycle number. has_room_for() must have said yes.
  uint32_t write(ObjectKind kind, int slot, uint32_t number, const NtuplePayload& payload,
                 uint32_t date_and_flags);

  // The final save: modification date, the last data record, all
  // directory records; then the file is closed.
  void close(uint32_t modification_date);

  // Gives up the file: nothing more is written to it.
  void refuse() { file_.refuse(); }
  bool file_usable() const { return file_.usable(); }

 private:
  void place(const format::ObjectSteps& steps, const ObjectImage& image);
  void stream(const uint32_t* words, uint32_t count);

  Layout layout_;
  RecordFile file_;
  DataStream stream_;
  Directory directory_;
  format::RecordAllocator records_;
  uint32_t next_continuation_ = 0;  // record that receives an object's next words
};

}  // namespace bdt::hbook
