// Full time: the engine asks for the summary pair and logs each side's figures
// from it, and each scorer with his assist.
#include "console/log.h"
#include "football/teams.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "screens/setup/setup_flow.h"

#include <cstdio>

namespace {

// Slots from 32 up, such as the 255 that marks no player, never reach the lookup; they and empty
// slots give "?".
const char* nameOf(u32 side, u32 slot) {
    const MatchPlayer* p = slot < 32 ? mchPlayer(side, slot) : nullptr;
    return p ? p->name : "?";
}

}  // namespace

void gmoFullTimeReport() {
    if (!gmoEngine("gmoFullTimeReport")) return;
    // The summary is requested before its pointer is fetched; without a pair nothing is logged.
    mssPostMatchSummary();
    const MatchSummary* pair = gmoMatchResultPtr();
    if (!pair) return;
    const MatchSetup* s = mstSetup();
    for (u32 side = 0; side < 2; ++side) {
        const MatchSummary& m = pair[side];
        // The bracket splits the goals into the first period and the sum of the other three:
        // periods of 1, 0, 1, 0 log as (1 + 1).
        logf("game: statistics for %s: goals %d (%d + %d), shots %d, on target %d, passes %u, fouls %d, cards %u, "
             "possession %u steps",
             dbTeamName(s->teamId[side], 0, 0), m.goals, m.periodGoals[0], m.periodGoals[1] + m.periodGoals[2] + m.periodGoals[3],
             m.stat6, m.stat12, mssCountTeamStat(0, 255, side, 24), m.stat14, u32(m.stat16), m.sideValue);
    }
    // each side's squad with a summary record
    for (u32 side = 0; side < 2; ++side) {
        char names[18 * 48] = {};
        u32 len = 0;
        for (u32 slot = 0; slot < 32; ++slot) {
            const MatchPlayer* p = mchPlayer(side, slot);
            // Leaves out empty slots, players with id 0 and those whose summary slot is 18 or
            // higher.
            if (!p || !p->playerId || gmoPlayerSlot(side, slot) >= 18) continue;
            len += u32(std::snprintf(names + len, sizeof names - len, "%s%s", len ? ", " : "", p->name));
            // snprintf returns the length it wanted, so len can pass the buffer's end. Stopping
            // here keeps the size subtraction from wrapping; the cut list is still terminated.
            if (len >= sizeof names) break;
        }
        logf("game: squad for %s: %s", dbTeamName(s->teamId[side], 0, 0), names);
    }
    logf("game: played steps %u", gmoPlayedSteps());
    for (u32 side = 0; side < 2; ++side)
        for (u32 n = 1;; ++n) {
            GoalInfo g{};
            // A sentinel: the loop over n has no bound of its own and ends when the call leaves
            // side at 255.
            g.side = 255;
            mssGetGoalInfo(&g, side, n);
            if (g.side == 255) break;
            // Tested before the assist, so an own goal is logged without one. The team comes from
            // the loop's side but the name from g.side, which lets the two differ.
            if (g.kindCode == 2)
                logf("game: scorer for %s: %s %u' (own goal)", dbTeamName(s->teamId[side], 0, 0), nameOf(g.side, g.player),
                     u32(g.minute));
            else if (g.secondPlayer != 255)
                logf("game: scorer for %s: %s %u', assist %s", dbTeamName(s->teamId[side], 0, 0), nameOf(g.side, g.player),
                     u32(g.minute), nameOf(g.side, g.secondPlayer));
            else
                logf("game: scorer for %s: %s %u'", dbTeamName(s->teamId[side], 0, 0), nameOf(g.side, g.player), u32(g.minute));
        }
}
