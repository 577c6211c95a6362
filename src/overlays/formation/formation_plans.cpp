#include "overlays/formation/formation_plans.h"

#include "console/ctrl.h"
#include "console/log.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/match_players.h"
#include "overlays/formation/formation.h"
#include "overlays/game/game.h"
#include "runtime/pad.h"

namespace {

bool planned(const SideTeamRecord* t, const u8* c, u8 slot, int byte) {
    for (u32 i = c[1]; i < c[1] + c[0] && i < 7; ++i)
        if (t->subPlans[i][byte] == slot) return true;
    return false;
}

bool canPlay(const MatchPlayer* p) { return p && !p->isEmpty && p->playerId && p->inPlay; }

}  // namespace

int fmoPlanChange(int side, u8 minute) {
    const SideTeamRecord* t = mtdSideTeam(side);
    const u8* c = mtdSubCounters(side);
    if (!t || !c) return 0;
    int out = -1, in = -1;
    for (int i = 10; i >= 1 && out < 0; --i)
        if (canPlay(mchPlayer(u32(side), t->order[i])) && !planned(t, c, t->order[i], 1)) out = t->order[i];
    for (u32 i = 11; i < mtdBenchEnd() && in < 0; ++i) {
        const MatchPlayer* p = mchPlayer(u32(side), t->order[i]);
        if (canPlay(p) && !p->word1 && !planned(t, c, t->order[i], 0)) in = t->order[i];
    }
    if (out < 0 || in < 0 || !mtdSubPlanAdd(side, u8(in), u8(out), minute, MTD_PLAN_ANY)) {
        logf("formation: no change to plan");
        return 0;
    }
    logf("formation: change planned: %s on for %s at %u'", mchPlayer(u32(side), u32(in))->name,
         mchPlayer(u32(side), u32(out))->name, u32(minute));
    return 1;
}

int fmoPlanStep(bool inMatch) {
    const int side = fmoEditSide();
    if (side < 0 || !padAllPressed(0, PSP_CTRL_SQUARE)) return 0;
    u32 minute = kFmoPlanBeforeMatch;
    if (inMatch && gmoRecords()) minute = (gmoCurrentTimeCode() & 127u) + kFmoPlanLead;
    return fmoPlanChange(side, u8(minute < 120 ? minute : 120));
}
