#include "screens/setup/match_start.h"

#include "football/lineups.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/side_swap.h"
#include "football/strategy_keys.h"
#include "football/teams.h"
#include "match/match_players.h"
#include "match/squad_management.h"
#include "screens/setup/match_officials_least.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {
u8 gCtlSel[kCtlSelBufferSize] = {};
}

void mstTeamPairStep(u16, u16) { mrlSetDerbyLevel(0); }
void mstMatchStep() {}
void kitChooseAll() {}
void mstCtlSelRead(u8* out) {
    if (out) std::memcpy(out, gCtlSel, kCtlSelBufferSize);
}
void mstCtlSelWrite(const u8* in) {
    if (in) std::memcpy(gCtlSel, in, kCtlSelBufferSize);
}

void mstMatchStart() {
    const MatchSetup* s = mstSetup();
    mrlReset();
    mstTeamPairStep(s->team[0], s->team[1]);
    mchSetupMatchSquads();
    mtdStrategyKeysCopyForMatch();
    mtdPrepareMatchPlayers();
    mtdLoadSideTactics(0, s->team[0]);
    mtdLoadSideTactics(1, s->team[1]);
    mtdClearLineupChanged();
    kitChooseAll();
    mstMatchStep();
}

void mstSampleMatchStart() {
    mstMatchStart();
    mtdSwapSides(0);
    const MatchSetup* s = mstSetup();
    for (int side = 0; side < 2; ++side) {
        const TeamId t = s->team[side];
        if (t == 329 || t == 330) continue;
        mtdApplyFormationRecord(side, dbTeamFormationRecord(t), 2);
    }
    // each side's eleven made sound, its bench filled, its takers and captain chosen
    for (int side = 0; side < 2; ++side) {
        sqaSetupSideForMatch(side);
        sqaRefreshSide(side);
    }
    cndSetUpForStadium(3, 0, 0, 0);
    mstChooseMatchOfficials();
}
