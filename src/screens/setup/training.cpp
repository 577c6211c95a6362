/*
 * Runs the training modes on a stack of at most two levels, each remembering the flow and game
 * mode to go back to. mstSubModeStart writes the kind's preset into the match set-up, allocates
 * its block, pushes the level and resets the match state. flowModeTraining then works by steps,
 * frame after frame: two steps load the overlays, the next runs free training, the others serve
 * dialogs and screens that lead back to the first. When a level ends it is popped, and the outer
 * level goes on, a queued kind starts, or control passes to the stored flow.
 */
#include "screens/setup/training.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/teams.h"
#include "menu/now_loading.h"
#include "menu/sample_menu.h"
#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/match_users.h"
#include "matchview/motion.h"
#include "overlays/game/game_training.h"
#include "overlays/league_prog/league_restart.h"
#include "overlays/training_common/training_common.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "screens/setup/side_select.h"
#include "screens/setup/kit_choice.h"
#include "screens/setup/match_prepare.h"
#include "football/settings_tracking.h"
#include "screens/setup/runners.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

SubModeStack* gStack = nullptr;
u8* gFreeBlock = nullptr;

constexpr s32 kLeagueWorkOverlayId = 19;   // the competition work data

bool inTraining() { return gwbGameMode() == GAME_MODE_TRAINING; }

// The level below count; an empty stack has none.
int topLevel(const SubModeStack* s) { return s->count > 0 ? s->count - 1 : -1; }

void returnPair(int origin, s32* flow, s32* mode) {
    if (origin == 0) {
        *flow = FLOW_MAIN_MENU;
        *mode = GAME_MODE_TRAINING;
    } else if (origin == 1) {
        *flow = FLOW_LEAGUE_PROG;
        *mode = GAME_MODE_CAREER_LEAGUE;
    } else {
        *flow = FLOW_SETUP_SUB;
        *mode = GAME_MODE_TRAINING;
    }
}

int topKind() {
    const SubModeStack* s = mstSubModeStack();
    const int l = topLevel(s);
    return l < 0 ? kSubModeNone : s->kind[l];
}

// The bytes every kind but 0, 1 and 7 clears.
void clearPresentation(MatchSetup* m) {
    m->subFlag = m->userSetting0 = m->legFlag = m->legKind = m->legValue = 0;
    m->crowdOption = m->commentaryOption = 0;
    m->matchCondition[0] = m->matchCondition[1] = 0;
    m->officials[0] = 0;
    m->energyLevel = 1;
}

void setKitBytes(u8 first, u8 second) {
    u8* k = kitSideKitChoice();
    k[0] = first;
    k[1] = second;
}

// Kinds 3-9 play on the left with the first user alone.
void selectUserZeroLeft() {
    // Records 1 to 7 are written too, so a side left from an earlier side select brings no second
    // user in.
    cselSetSide(0, -1);
    for (int r = 1; r < 8; ++r) cselSetSide(r, 0);
}

void fixedConditions(MatchSetup* m) {
    m->stadium = m->night = m->winter = m->weather = 0;
    clearPresentation(m);
    m->ball = 9;
}

}  // namespace

SubModeStack* mstSubModeStack() {
    if (!gStack) gStack = mem::staticRecord<SubModeStack>();
    return gStack;
}

int mstSubModeTop() {
    const SubModeStack* s = mstSubModeStack();
    const int l = topLevel(s);
    return l < 0 ? 0 : s->origin[l];
}

// An empty stack in training reads as no sub-mode, as outside it.
int mstSubModeGet() { return inTraining() ? topKind() : kSubModeNone; }
int mstSubModeIs2() { return mstSubModeGet() == 2 ? 1 : 0; }
int mstSubModeIs4() { return mstSubModeGet() == 4 ? 1 : 0; }
int mstSubModeIs6() { return mstSubModeGet() == 6 ? 1 : 0; }

int mstSubModePushEntry(SubModeStack* s, int kind, int origin) {
    if (!s || s->count >= kSubModeLevels) {
        logf("setup: sub-mode %d refused: the stack is full", kind);
        return 0;
    }
    // The new level's index is the old count: 0 for the first push, 1 for the second, and a third
    // is refused above. Count rises last, once the level is complete.
    const int l = s->count;
    s->kind[l] = kind;
    s->origin[l] = origin;
    returnPair(origin, &s->returnFlow[l], &s->returnGameMode[l]);
    ++s->count;
    logf("setup: sub-mode %d pushed (origin %d, level %d)", kind, origin, l);
    return 1;
}

// Fills in the main-menu return pair only; kind and origin of the new level keep what the record
// holds.
int mstSubModePushDefault(SubModeStack* s) {
    if (!s || s->count >= kSubModeLevels) return 0;
    returnPair(0, &s->returnFlow[s->count], &s->returnGameMode[s->count]);
    ++s->count;
    return 1;
}

void mstSubModePop(SubModeStack* s) {
    if (!s || s->count == 0) return;
    mstSubModeDataFree(s->kind[s->count - 1]);
    // Clearing the last level also wipes the hub steps, a pending request and nextKind, so a
    // caller has to copy what it still needs before the pop. With two levels only count drops, and
    // those shared fields stay for the outer one.
    if (s->count == 1) {
        std::memset(s, 0, sizeof *s);
        return;
    }
    --s->count;
}

void mstSubModeDataAlloc(int kind) {
    if (kind != kSubModeFreeTraining || gFreeBlock) return;
    gFreeBlock = static_cast<u8*>(memAllocAny(kFreeTrainingBlockSize));
    if (!gFreeBlock) {
        logf("setup: no room for the free-training block");
        return;
    }
    std::memset(gFreeBlock, 0, kFreeTrainingBlockSize);
    logf("setup: free-training block of %u bytes", kFreeTrainingBlockSize);
}

void mstSubModeDataFree(int kind) {
    if (kind != kSubModeFreeTraining || !gFreeBlock) return;
    memFree(gFreeBlock);
    gFreeBlock = nullptr;
}

u8* mstFreeTrainingBlockGet() { return gFreeBlock; }
// Swaps the pointer only; freeing the former block is left to the caller.
void mstFreeTrainingBlockSet(u8* block) { gFreeBlock = block; }

void mstSubModeSetUp(int kind) {
    MatchSetup* m = mstSetup();
    mrlSetByte339(0);
    tkitSetSpecialKit(0, 0);
    tkitSetSpecialKit(1, 0);
    switch (kind) {
    case 2:
        clearPresentation(m);
        setKitBytes(0, 63);
        // Side 1 becomes a copy of side 0, so the club has to be in teamId[0] before the start.
        m->teamId[1] = m->teamId[0];
        mchSetupMatchSquads();
        kitChooseAll();
        break;
    case 3:
    case 9:
        selectUserZeroLeft();
        fixedConditions(m);
        m->teamId[0] = 330;
        m->teamId[1] = 329;
        setKitBytes(0, kind == 3 ? 0 : 63);
        cndSetUpForStadium(0, 255, 0, 255);
        mchSetupMatchSquads();
        kitChooseAll();
        break;
    // These keep the team ids already in the set-up, and only kind 8 sets up the squads again.
    case 4:
    case 5:
    case 8:
        selectUserZeroLeft();
        fixedConditions(m);
        setKitBytes(0, 63);
        cndSetUpForStadium(0, 255, 0, 255);
        if (kind == 8) mchSetupMatchSquads();
        kitChooseAll();
        break;
    case 6:
        selectUserZeroLeft();
        fixedConditions(m);
        // Has to follow fixedConditions, which sets the stadium to 0.
        m->stadium = 6;
        setKitBytes(0, 63);
        for (int u = 0; u < kMatchUsers; ++u)
            if (MatchUser* mu = mchUser(u)) {
                mu->setupA = 10;
                mu->setupB = 0;
            }
        cndSetUpForStadium(m->weather, 255, 0, 255);
        kitChooseAll();
        break;
    default: break;   // 0, 1, 7 and the rest: nothing more
    }
}

void mstSubModeStart(int kind, int, int origin, s32 word) {
    mstSubModeSetUp(kind);
    mstSubModeDataAlloc(kind);
    std::memset(mchEngineBlock(), 0, 908);
    SubModeStack* s = mstSubModeStack();
    if (s->count == 0) s->hubStepCopy = -1;   // the hub's first step is logged too
    mstSubModePushEntry(s, kind, origin);
    s->startWord = word;
    GameWorkBlock* g = gwbGet();
    g->run.restartByte = g->run.restartByte2 = g->run.situation = 0;
    mchSetFormationChanged(0);
    for (int u = 0; u < kMatchUsers; ++u) mchSetUserActor(u, 255);
    mchSetPeriod(0);
    g->run.setPieceTaker = 0;
    g->run.ballHolder = g->run.savedHolder = g->run.ballOwner = 255;
    // Actors 0 to 11 go to team 0 and 12 to 22 to team 1: 11 / 12 is 0, 22 / 12 is 1. Missing
    // actors are passed over.
    for (u32 a = 0; a < 23; ++a) {
        MatchActor* ma = mchActor(a);
        if (!ma) continue;
        if (MotionController* c = ma->controller.get()) motSet(c, 0, 0);
        ma->actionState = 0;
        ma->stateTimer = ma->ballActionKind = 0;
        ma->team = u8(a / 12);
    }
}

// Copies from -1 to 2 count as loading, 3 and above do not. The copy is the step the hub last ran,
// so a step set during a frame shows here only after the next one.
int mstHubLoading(const SubModeStack* s) { return s && s->hubStepCopy < 3 ? 1 : 0; }

void mstHubRequestStep(SubModeStack* s, s32 step) {
    if (!s) return;
    s->stepRequested = 1;
    s->stepRequest = step;
}

void flowModeTraining() {
    SubModeStack* s = mstSubModeStack();
    MnNestedStep* r = &s->hubSteps;
    mnStepEnter(r);
    if (s->stepRequested) {
        mnStepSetState(r, s->stepRequest);
        s->stepRequested = 0;
    }
    const int step = mnStepGet(r);
    if (step != s->hubStepCopy) logf("setup: training hub step %d", step);
    s->hubStepCopy = step;
    bool ended = false;
    switch (step) {
    case 0:
        // An overlay still in its area passes at once, which keeps the way back from steps 3 to 9
        // short; otherwise the load is tried again each frame until it succeeds.
        if (ovlGetAreaOverlay(ovlGetArea(kTrainingDataOverlay)) == kTrainingDataOverlay || flowOvlLoad(kTrainingDataOverlay))
            mnStepSetState(r, 1);
        break;
    case 1:
        // Files are checked on both sides of the load: it waits for earlier ones to finish, and
        // the step moves on only when none is left after it.
        if (fileAllDone() && flowOvlLoad(kFreeTrainingOverlay) && fileAllDone()) mnStepSetState(r, 2);
        break;
    case 2:
        // The training screen shows once the loading screen the menu opened is gone.
        if (mnNowLoadingIsActive()) mnNowLoadingClose(0);
        else if (topKind() == kSubModeFreeTraining && fileAllDone())
            ended = tcoFreeTrainingEnded(mstFreeTrainingBlockGet()) != 0;
        break;
    case 3:
        if (sctRunSaveDialog()) mnStepSetState(r, 0);
        break;
    case 4:
        if (gmoTrainingStep()) mnStepSetState(r, 0);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        if (mstRunnerByIndex(step - 5)) mnStepSetState(r, 0);
        break;
    default: break;
    }
    // The step record lies inside the stack and the pop may zero it, so it is closed first.
    mnStepLeave(r);
    const int l = topLevel(s);
    // an empty stack has no level to end
    if (!ended || l < 0) return;
    const s32 flow = s->returnFlow[l], mode = s->returnGameMode[l];
    const s32 next = s->nextKind;
    const int levels = s->count;
    mstSubModePop(s);
    if (levels >= 2) return;   // the outer level goes on
    // Zero means nothing is queued, so kind 0 cannot be started this way.
    if (next == 0) {
        ovlClearArea(ovlGetArea(kTrainingDataOverlay));
        ovlClearArea(ovlGetArea(kFreeTrainingOverlay));
        // Unless the way leads back to the league, area 6 gets the competition work overlay again
        // if something else took its place.
        if (mode != GAME_MODE_CAREER_LEAGUE && ovlGetAreaOverlay(6) != kLeagueWorkOverlayId) {
            ovlClearArea(6);
            flowOvlLoad(kLeagueWorkOverlayId);
        }
        gwbSetGameMode(u8(mode));
        if (flow == FLOW_LEAGUE_PROG) lpoSetRestartWord(1);
        logf("setup: training over: flow mode %d, game mode %d", flow, mode);
        flowSetMode(0, flow);
        return;
    }
    // The last level is gone, so mstSubModeGet gives 10 here; as an origin that takes returnPair's
    // last branch, the set-up sub flow in training mode.
    mstSubModeStart(next, 0, mstSubModeGet(), 0);
    if (next == kSubModeFreeTraining) {
        mstFreeTrainingSidesSetUp();
    } else {
        // Free training sets the double step from the speed setting in mstApplySubModeOptions; the
        // other kinds start with 0.
        mchSetDoubleStep(0);
    }
}

// Works on a level already pushed: the stadium read at the end comes from the game option record
// only while free training is on top. Formation records go in after the side tactics.
void mstFreeTrainingSidesSetUp() {
    // the match users from the side select's records
    cselFillNames(cselUsers());
    cselBuildMatchUsers(cselUsers());
    mtdPrepareMatchPlayers();
    const MatchSetup* m = mstSetup();
    mtdLoadSideTactics(0, m->teamId[0]);
    mtdLoadSideTactics(1, m->teamId[1]);
    // The user's own team trains with the formations it was saved with, both sides.
    if (m->teamId[0] == kUserTeamA) {
        for (int side = 0; side < 2; ++side) mtdApplyFormationRecord(side, dbTeamFormationRecord(m->teamId[side]), 2);
        logf("setup: training with team %u's formation records", unsigned(kUserTeamA));
    }
    mstApplySubModeOptions();
}

int mstSubModeConditionSetting() { return 0; }

namespace {

// Free training from the menu trains the first of the modes' clubs.
TeamId trainingClub() {
    u16 club = 67;
    mstSampleClubs(&club, 1, 0);
    return club;
}

}  // namespace

// The menu's start step takes two calls; both run on the frame of the choice,
// so the menu hands over at once.
int mstTrainingMenuStep(int chosen) {
    if (!chosen) return 0;
    mnSampleMenuClose();
    gwbSetGameMode(GAME_MODE_TRAINING);
    MatchSetup* m = mstSetup();
    m->teamId[0] = m->teamId[1] = trainingClub();
    logf("setup: free training chosen: %s", dbTeamName(m->teamId[0], 0, 0));
    if (!mstMenuStartMatchStep()) mstMenuStartMatchStep();
    mstSubModeStart(kSubModeFreeTraining, 0, 0, 0);
    return 1;
}
