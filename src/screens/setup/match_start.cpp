#include "screens/setup/match_start.h"

#include "console/log.h"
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
// The exhibition's two-legged tie (match option 17): 1 while its first leg is
// the match last started, 2 for its second leg.
int gLeg = 0;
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
    // The match after a first leg is its second: the sides change ends with
    // the first leg's result and the engine picks both elevens.
    const bool allowed = mtdSwapAllowed() != 0;
    if (allowed && gLeg == 1) {
        logf("setup: second leg of the two-legged exhibition; the sides change ends");
        mtdSwapSides(1);
        gLeg = 2;
    } else {
        mtdSwapSides(0);
        gLeg = allowed ? 1 : 0;
        if (allowed) logf("setup: first leg of the two-legged exhibition");
    }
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
    // (a second leg keeps the elevens the exchange's engine chose)
    for (int side = 0; side < 2; ++side) {
        if (gLeg != 2) sqaSetupSideForMatch(side);
        sqaRefreshSide(side);
    }
    // a team against itself: side 1 fields the players side 0 does not
    sqaMirrorMatchLineup();
    cndSetUpForStadium(3, 0, 0, 0);
    mstChooseMatchOfficials();
}
