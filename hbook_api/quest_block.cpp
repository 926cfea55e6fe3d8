// COMMON /QUEST/ IQUEST(100), through which the program hands HBOOK and RZ
// parameters beyond the call arguments (the record quota of HROPEN option
// "Q" in IQUEST(10)). The library only declares the block, as a Fortran
// routine that uses it does: the program defines it, as it defines /PAWC/.
// Left to a static packlib, the block would come with the first archive
// member that declares it, a network member that pulls in KUIP and crypt.
#include "hbook_api/hbook_routines.h"

// The layout gfortran gives the block: 100 default integers, aligned as
// the library's members declare it (32 bytes).
alignas(32) int32_t quest_[100];
static_assert(sizeof quest_ == 100 * 4);
