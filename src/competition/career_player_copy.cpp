// Block A's copy of the career player's record and its position byte: in a
// file of their own, so that the player accessors link only the career record.
#include "competition/career_match.h"
#include "competition/career_record.h"

void* mdaCareerPlayerRecordLocal() { return mdaRecPtr124(); }

void mdaSetCareerPosition(u8 category) {
    if (u8* r = mdaRecPtr124()) r[kCareerPositionAt] = category;
}

u8 mdaCareerPosition() {
    const u8* r = mdaRecPtr124();
    return r ? r[kCareerPositionAt] : 0;
}
