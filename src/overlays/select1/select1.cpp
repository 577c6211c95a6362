#include "overlays/select1/select1.h"

#include "overlays/common/standin.h"

#include "commentary/lifecycle.h"
#include "console/log.h"
#include "football/match_conditions.h"
#include "football/teams.h"
#include "match/match_users.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"
#include "screens/misc/match_end_flag.h"
#include "screens/setup/match_start.h"
#include "screens/setup/setup_flow.h"
#include "sound/crowd_director.h"
#include "sound/match_sound.h"
#include "sound/sound_director.h"

namespace {

// Demonstration stages, in the order the attract mode drives them.
constexpr int kDemoClubs = 135;          // clubs 67-201
constexpr int kAttractSquadSource = 2;   // the match reads the squads from it in the attract cycle

enum : u8 { kIdle, kBegun, kLoading, kLoaded, kChosen, kMore, kReleased };

struct S1oState {
    u8 stage;
    s8 count;
    u8 pad[2];
};

const StandInFn* fns();
S1oState* live(const char* entry) { return stiState<S1oState>(kS1oArea, fns(), entry); }

void setStage(const char* entry, u8 stage) {
    if (S1oState* s = live(entry)) s->stage = stage;
}

}  // namespace

void s1oAttractBegin() { setStage("s1oAttractBegin", kBegun); }
void s1oAttractLoad() { setStage("s1oAttractLoad", kLoading); }
void s1oAttractLoaded() { setStage("s1oAttractLoaded", kLoaded); }
// The demonstration's clubs: a pair of the modes' clubs with a squad of the
// attract cycle's source, and one of the two stadiums, taken in turn by the
// demonstration count; their team tables start loading here.
void s1oAttractChoose(s32 count) {
    S1oState* s = live("s1oAttractChoose");
    if (!s) return;
    s->stage = kChosen;
    s->count = s8(count);
    TeamId clubs[kDemoClubs];
    const int n = mstSampleClubs(clubs, kDemoClubs, kAttractSquadSource);
    if (n < 2) {
        logf("select1: no two clubs with squads for the demonstration");
        return;
    }
    const u32 k = u8(count);
    MatchSetup* m = mstSetup();
    m->stadium = u8(k & 1);
    m->matchCondition[0] = m->matchCondition[1] = 1;
    mstSetUpModeMatch(clubs[k % u32(n)], clubs[(k + 1) % u32(n)]);
    logf("select1: demonstration %u: %s v %s, stadium %u", k, dbTeamName(m->teamId[0], 0, 0),
         dbTeamName(m->teamId[1], 0, 0), u32(m->stadium));
}

// The demonstration match is set up as the menu's match is, with nobody at
// the pads, and marked as a demonstration.
void s1oAttractLoadMore() {
    S1oState* s = live("s1oAttractLoadMore");
    if (!s) return;
    s->stage = kMore;
    gwbReset();
    gwbSetGameMode(GAME_MODE_EXHIBITION);
    cndSetMatchFlag(kMatchFlagDemo);
    mchSetupDefaultUsers();
    mstSampleMatchStart();
    gwbGet()->run.controlMode = 0;
    gmoCrowdReset();
    matchEndedSet(0);
    sdirReset();
    msndSceneSetUp();
    cmtStart();
    crwdInit();
    gmoFlowSet(0, 0);
}
void s1oAttractRelease() { setStage("s1oAttractRelease", kReleased); }

namespace {

const StandInFn kS1oFns[] = {STI_FN(s1oAttractBegin),  STI_FN(s1oAttractLoad),     STI_FN(s1oAttractLoaded),
                             STI_FN(s1oAttractChoose), STI_FN(s1oAttractLoadMore), STI_FN(s1oAttractRelease)};
const StandInFn* fns() { return kS1oFns; }

}  // namespace

extern const StandIn kS1oStandIn{"select1", kS1oOverlay, kS1oArea, kS1oFns, std::size(kS1oFns), nullptr, 0,
                                 sizeof(S1oState), 0, nullptr};
