/*
 * Keeps the four chosen officials in bytes of its own instead of the set-up record and hands them
 * to the match with kit 0; until a choice is made, the four bytes are 0.
 */
#include "screens/setup/match_officials_least.h"

#include "console/log.h"
#include "players/officials.h"
#include "screens/setup/setup_flow.h"

namespace {
u8 gOfficials[4] = {};
}

u8* mstOfficials() { return gOfficials; }
u8 mstRefereeKitChoice() { return 0; }

void mstChooseMatchOfficials() {
    const MatchSetup* s = mstSetup();
    u32 o[4] = {};
    aprChooseOfficials(s->team[0], s->team[1], 0, 1, 0, &o[0], &o[1], &o[2], &o[3]);
    for (int i = 0; i < 4; ++i) gOfficials[i] = u8(o[i]);
    logf("setup: officials %u, %u, %u, %u", unsigned(o[0]), unsigned(o[1]), unsigned(o[2]), unsigned(o[3]));
}

void mstCopyOfficialsToMatch() {
    aprCopyOfficialsToMatch(gOfficials[0], gOfficials[1], gOfficials[2], gOfficials[3], mstRefereeKitChoice());
}
