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
#include "screens/setup/match_officials.h"
#include "screens/setup/match_prepare.h"
#include "competition/cup_tie.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {
u8 gCtlSel[kCtlSelBufferSize] = {};
}

void mstCtlSelRead(u8* out) {
    if (out) std::memcpy(out, gCtlSel, kCtlSelBufferSize);
}
void mstCtlSelWrite(const u8* in) {
    if (in) std::memcpy(gCtlSel, in, kCtlSelBufferSize);
}

void mstStartMatchPrepare(int prepare) {
    mrlSetByte339(0);
    if (!prepare) {
        cupTieApply();
        return;
    }
    mstPrepareMatch();
    mtdSwapSides(0);
    // The tie the mode chose, once the rules record is reset: the engine
    // learns whether a level match goes to a shoot-out.
    cupTieApply();
    const MatchSetup* s = mstSetup();
    for (int side = 0; side < 2; ++side) {
        const TeamId t = s->teamId[side];
        if (t == 329 || t == 330) continue;
        mtdApplyFormationRecord(side, dbTeamFormationRecord(t), 2);
    }
}

void mstSampleMatchStart() {
    mstStartMatchPrepare(1);
    mstMatchStartSides();
}

void mstMatchStartSides() {
    // each side's eleven made sound, its bench filled, its takers and captain chosen
    for (int side = 0; side < 2; ++side) {
        sqaSetupSideForMatch(side);
        sqaRefreshSide(side);
    }
    cndSetUpForStadium(3, 0, 0, 0);
    mstChooseMatchOfficials();
}
