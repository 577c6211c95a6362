/*
 * Backs the session profile and extra-stage bank with zero-filled buffers, the flag staying 0.
 */
#include "net/session_profile_least.h"

namespace {
u8 gProfile[kSessProfileBlock];
u8 gBank[kSessStageBank];
}  // namespace

int sessProfileFlag() { return 0; }
u8* sessGetProfile() { return gProfile; }
u8* sessExtraStageBank() { return gBank; }
void sessDrawExtraTeams() {}
