/*
 * Sets the row buffers the directory lists against those each header counts, and reports each
 * ntuple where the two disagree or the final header is missing. The examination fills everything
 * but the cut-short pair and the salvage counts, which NtupleFile adds afterwards. The message
 * therefore describes a cut only once that pair is set.
 */
#include "tools/ntpread/file_completeness.h"

#include <algorithm>
#include <map>

#include "format/file_format.h"

namespace bdt::ntp {

Completeness examine_completeness(const Directory& directory,
                                  const std::vector<NtupleInfo>& ntuples) {
  // Buffer keys per buffer-key ID.
  std::map<int32_t, uint64_t> buffers;
  for (const Key& key : directory.keys()) {
    if (key.number > 0) ++buffers[key.id];
  }
  Completeness out;
  for (const NtupleInfo& nt : ntuples) {
    const auto found = buffers.find(nt.buffer_key_id);
    const uint64_t keys = found == buffers.end() ? 0 : found->second;
    // Claimed IDs are removed, so what remains after the loop is exactly the buffers no header
    // refers to.
    if (found != buffers.end()) buffers.erase(found);
    // A header counting 1 buffer while the directory has 5 is unfinished; fewer keys than counted
    // is not reported here.
    if (!nt.column_ranges.empty() && keys <= nt.buffers_on_disk) continue;
    out.unfinished.push_back({nt.id, true, nt.entries, keys, 0, 0});
  }
  // With no header to name the ntuple, the buffer-key ID stands in for its ID.
  for (const auto& [id, keys] : buffers) out.unfinished.push_back({id, false, 0, keys, 0, 0});
  std::sort(out.unfinished.begin(), out.unfinished.end(),
            [](const UnfinishedNtuple& a, const UnfinishedNtuple& b) { return a.id < b.id; });

  // RZ hands out no record above quota - 3: a file whose highest record is
  // there could not grow any more.
  const uint64_t quota = directory.word(format::kDirQuota);
  const uint64_t highest = uint64_t{directory.word(format::kDirRecordsUsed)} + 1;
  // Testing quota against the reserve first keeps the unsigned subtraction from wrapping. With a
  // reserve of 3, quota 100 is reached from record 97 on.
  if (!out.whole() && quota > format::kQuotaReserve && highest >= quota - format::kQuotaReserve) {
    out.quota_reached = std::pair{highest, quota};
  }
  return out;
}

namespace {

std::string rows_text(uint64_t n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); }
std::string buffers_text(uint64_t n) {
  return std::to_string(n) + (n == 1 ? " row buffer" : " row buffers");
}

}  // namespace

std::string Completeness::message() const {
  std::string text = "incomplete file: ";
  if (unfinished.empty()) text += "every ntuple has its final header";
  for (std::size_t i = 0; i < unfinished.size(); ++i) {
    const UnfinishedNtuple& u = unfinished[i];
    text += i == 0 ? "" : "; ";
    text += "ntuple " + std::to_string(u.id);
    if (!u.has_header) {
      text += " has " + buffers_text(u.buffer_keys) + " but no header";
    } else {
      text += " has only the header of its first buffer flush (" + rows_text(u.header_rows) +
              "), not the final one, and " + buffers_text(u.buffer_keys);
    }
  }
  // A cut takes precedence when both pairs are set, so the quota is then not mentioned.
  if (cut_short) {
    text += "; the file is cut short: it has " + std::to_string(cut_short->first) +
            " whole records of the " + std::to_string(cut_short->second) +
            " its directory says are in use";
  } else if (quota_reached) {
    text += "; the file ends at record " + std::to_string(quota_reached->first) +
            ", the last its record quota of " + std::to_string(quota_reached->second) +
            " allows: the writing run outgrew the quota and lost everything it wrote after that";
  } else {
    text += "; the writing run did not finish the file";
  }
  return text;
}

}  // namespace bdt::ntp
