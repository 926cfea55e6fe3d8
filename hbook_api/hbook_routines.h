// The HBOOK entry points this program calls, by their Fortran link names.
//
// Calling convention of the Fortran library: every argument by address,
// constants included; the length of each text argument follows as a value
// of type size_t after all other arguments, in the order of the text
// arguments. Texts are not NUL-terminated.
//
// The same declarations serve the bundled HBOOK layer (hbook/) and a real
// packlib + kernlib linked in its place.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Announce the size of the store /PAWC/ in words.
void hlimit_(const int32_t* nwords);

// Make `path` the current directory (option " ": change only).
void hcdir_(char* path, const char* opt, size_t path_len, size_t opt_len);

// Open or create an RZ file under top directory `top`. `lrec` is the record
// length in words; `istat` receives the status.
void hropen_(const int32_t* lun, const char* top, const char* file, const char* opt, int32_t* lrec,
             int32_t* istat, size_t top_len, size_t file_len, size_t opt_len);

// Book a row-wise ntuple. `tags` is an array of `nvar` texts, each `tag_len`
// characters long.
void hbookn_(const int32_t* id, const char* title, const int32_t* nvar, const char* dir,
             const int32_t* nwbuff, const char* tags, size_t title_len, size_t dir_len,
             size_t tag_len);

// Append one row, taken from `row[0..nvar-1]`.
void hfn_(const int32_t* id, const float* row);

// Write histograms/ntuples `id` (0: all) of the current directory.
void hrout_(const int32_t* id, int32_t* icycle, const char* opt, size_t opt_len);

// Close the file opened under top directory `top`.
void hrend_(const char* top, size_t top_len);

// COMMON /QUEST/ IQUEST(100): HBOOK/RZ reads extra parameters from it
// (IQUEST(10) is the record quota for HROPEN option "Q"). Defined by the
// program (quest_block.cpp), never by a backend.
extern int32_t quest_[100];

}  // extern "C"
