/*
 * Ties the companion's first team slot to the match-up header to tell the player's club and side,
 * and picks his squad position by event number.
 */
#include "competition/career_match.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_ranking.h"
#include "competition/career_record.h"
#include "competition/career_tables.h"
#include "competition/match_snapshot.h"
#include "competition/mode_blocks.h"

u8 mdaModeTeamFirstSlot() {
    const u8* c = mdaCompanion();
    return c ? c[kCompanionSide0Slot] : 255;
}

int mdaCareerSide() {
    const u8 first = mdaModeTeamFirstSlot();
    // If both the companion and the match-up header are absent, 255 equals 255 and the answer is
    // side 0.
    return first == mdaMatchSlot1() || first == mdaMatchSlot2() ? 0 : 1;
}

// The cup events of 17-24 play him in match team 2's squad.
u32 mdaModePlayer() {
    const u8 e = mdaCurrentEvent();
    return e >= 17 && e <= 24 ? mdaCareerSquadPosSide2() : mdaCareerSquadPosSide1();
}

void mdaCareerStartHooks() {
    if (mdaUnavailable()) return;
    mdaClearSnapshot();
    mdaClearPlayerRoleSlots();
}
