/*
 * Picks a substitution for the side being edited and either stores it as a plan or asks the host
 * for it. A SQUARE press sets the due minute, the pick scans the side's order against the plans
 * still listed, and the result goes to the match data or over the network. Nothing is stored when
 * either half of the pair is lacking.
 */
#include "overlays/formation/formation_plans.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/match_players.h"
#include "net/match_sync_events.h"
#include "overlays/formation/formation.h"
#include "overlays/game/game.h"
#include "runtime/pad.h"

namespace {

// The counters give a length in c[0] and a start in c[1]: {2, 1} looks at plans 1 and 2. Byte 0 of
// a plan is the player coming on, byte 1 the one going off.
bool planned(const SideTeamRecord* t, const u8* c, u8 slot, int byte) {
    for (u32 i = c[1]; i < c[1] + c[0] && i < 7; ++i)
        if (t->subPlans[i][byte] == slot) return true;
    return false;
}

bool canPlay(const MatchPlayer* p) { return p && !p->isEmpty && p->playerId && p->inPlay; }

}  // namespace

int fmoPlanPick(int side, u8* in, u8* out) {
    const SideTeamRecord* t = mtdSideTeam(side);
    const u8* c = mtdSubCounters(side);
    if (!t || !c || !in || !out) return 0;
    int off = -1, on = -1;
    // Runs from place 10 down to 1, so the player at place 0 is never picked to go off.
    for (int i = 10; i >= 1 && off < 0; --i)
        if (canPlay(mchPlayer(u32(side), t->order[i])) && !planned(t, c, t->order[i], 1)) off = t->order[i];
    for (u32 i = 11; i < mtdBenchEnd() && on < 0; ++i) {
        const MatchPlayer* p = mchPlayer(u32(side), t->order[i]);
        if (canPlay(p) && !p->word1 && !planned(t, c, t->order[i], 0)) on = t->order[i];
    }
    if (off < 0 || on < 0) return 0;
    *in = u8(on);
    *out = u8(off);
    return 1;
}

int fmoPlanChange(int side, u8 minute) {
    u8 in = 0, out = 0;
    if (!fmoPlanPick(side, &in, &out) || !mtdSubPlanAdd(side, in, out, minute, MTD_PLAN_ANY)) {
        logf("formation: no change to plan");
        return 0;
    }
    logf("formation: change planned: %s on for %s at %u'", mchPlayer(u32(side), in)->name,
         mchPlayer(u32(side), out)->name, u32(minute));
    return 1;
}

int fmoPlanStep(bool inMatch) {
    const int side = fmoEditSide();
    if (side < 0 || !padAllPressed(0, PSP_CTRL_SQUARE)) return 0;
    u32 minute = kFmoPlanBeforeMatch;
    if (inMatch && gmoRecords()) minute = (gmoCurrentTimeCode() & 127u) + kFmoPlanLead;
    // Capped at 120: a press at minute 55 is due at 65, one at 115 at 120.
    const u8 due = u8(minute < 120 ? minute : 120);
    if (!gmoFollowsHost()) return fmoPlanChange(side, due);
    // A follower's change is the host's to plan: it comes back as the host's note.
    u8 in = 0, out = 0;
    if (!fmoPlanPick(side, &in, &out) || !nsyAskChange(side, in, out, due)) {
        logf("formation: no change to ask the host for");
        return 0;
    }
    logf("formation: change asked of the host: %s on for %s at %u'", mchPlayer(u32(side), in)->name,
         mchPlayer(u32(side), out)->name, u32(due));
    return 1;
}
