#include "net/setup_least.h"

namespace {
u8 gProfile[1796];
int gParticipants = 0;
}  // namespace

u8* sessProfileBytes() { return gProfile; }
void sessParticipantsBegin() { gParticipants = 0; }
void sessSetParticipant(const u8*, u8) {
    if (gParticipants < 3) gParticipants++;
}
int sessParticipantCount() { return gParticipants; }
