#include "net/setup_least.h"

namespace {
s32 gStep = 0;
u8 gProfile[1796];
int gParticipants = 0;
}  // namespace

s32 mod_adhoc_get_step() { return gStep; }
void mod_adhoc_set_step(s32 step) { gStep = step; }
u8* sessProfileBytes() { return gProfile; }
void sessParticipantsBegin() { gParticipants = 0; }
void sessSetParticipant(const u8*, u8) {
    if (gParticipants < 3) gParticipants++;
}
int sessParticipantCount() { return gParticipants; }
void adhocSetupMessage(u32, const u8*, const u8*) {}
