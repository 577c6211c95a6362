/*
 * Chooses the four officials from the two team ids and keeps them as bytes in the set-up record,
 * from which they later go to the match with the chosen kit; the choice must come before the copy.
 */
#include "screens/setup/match_officials.h"

#include "console/log.h"
#include "players/officials.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/setup_flow.h"

u8* mstOfficials() { return mstSetup()->officials; }

void mstChooseMatchOfficials() {
    MatchSetup* s = mstSetup();
    u32 o[4] = {};
    aprChooseOfficials(s->teamId[0], s->teamId[1], 0, 1, 0, &o[0], &o[1], &o[2], &o[3]);
    for (int i = 0; i < 4; ++i) s->officials[i] = u8(o[i]);
    logf("setup: officials %u, %u, %u, %u", unsigned(o[0]), unsigned(o[1]), unsigned(o[2]), unsigned(o[3]));
}

void mstCopyOfficialsToMatch() {
    const u8* o = mstSetup()->officials;
    aprCopyOfficialsToMatch(o[0], o[1], o[2], o[3], kitRefereeKitChoice());
}
