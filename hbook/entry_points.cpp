// The Fortran-callable HBOOK routines of the bundled layer.
//
// Every argument comes by address; each text's length follows, by value,
// after the other arguments. Texts are blank padded, not NUL-terminated:
// trailing blanks are not part of the value.

#include "hbook/diagnostics.h"
#include "hbook/hbook_layer.h"
#include "hbook/session.h"
#include "hbook_api/hbook_routines.h"

namespace {

bdt::hbook::Session session;

std::string_view text(const char* s, size_t length) {
  while (length > 0 && s[length - 1] == ' ') --length;
  return {s, length};
}

}  // namespace

void hbook_layer_reset() {
  session.~Session();
  new (&session) bdt::hbook::Session();
  bdt::hbook::reset_diagnostics();
}

extern "C" {

void hlimit_(const int32_t* nwords) { session.hlimit(*nwords); }

void hcdir_(char* path, const char* opt, size_t path_len, size_t opt_len) {
  session.hcdir(text(path, path_len), text(opt, opt_len));
}

void hropen_(const int32_t* /*lun: the unit number has no meaning without Fortran I/O*/,
             const char* top, const char* file, const char* opt, int32_t* lrec, int32_t* istat,
             size_t top_len, size_t file_len, size_t opt_len) {
  // IQUEST(10) holds the quota for option "Q".
  *istat = session.hropen(text(top, top_len), text(file, file_len), text(opt, opt_len), *lrec,
                          quest_[9]);
}

void hbookn_(const int32_t* id, const char* title, const int32_t* nvar, const char* dir,
             const int32_t* nwbuff, const char* tags, size_t title_len, size_t dir_len,
             size_t tag_len) {
  session.hbookn(*id, text(title, title_len), *nvar, text(dir, dir_len), *nwbuff, tags, tag_len);
}

void hfn_(const int32_t* id, const float* row) { session.hfn(*id, row); }

void hrout_(const int32_t* id, int32_t* icycle, const char* opt, size_t opt_len) {
  *icycle = session.hrout(*id, text(opt, opt_len));
}

void hrend_(const char* top, size_t top_len) { session.hrend(text(top, top_len)); }

}  // extern "C"
