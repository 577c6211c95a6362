/*
 * Runs the ending overlay through two state machines that share one phase byte: mstEndingStep,
 * polled through the handler table, and flowModeEnding, which also loads and unloads the match
 * around the show. A call handles one phase and returns, and waits are made by leaving the phase
 * as it is. In both, phase 8 is the show itself, and the query functions turn to the overlay only
 * then. The focus has to be set before phase 0 runs, because the scene byte is derived from it
 * there.
 */
#include "screens/setup/ending.h"

#include "commentary/lifecycle.h"
#include "commentary/phrase_data.h"
#include "competition/career_record.h"
#include "competition/competition_catalogue.h"
#include "console/log.h"
#include "console/memory.h"
#include "football/match_image_slots.h"
#include "gfx3d/model_passes.h"
#include "match/match_actors.h"
#include "menu/now_loading.h"
#include "overlays/ending/ending_run.h"
#include "overlays/game/game.h"
#include "runtime/file_loader.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/match_sequences.h"
#include "runtime/overlay.h"
#include "screens/misc/pause_menu.h"
#include "sound/crowd_director.h"
#include "stadium/scene_conditions.h"
#include "sound/sound_director.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr s32 kGameOverlay = 37, kSelect1Overlay = 26;

// The ending's state in one record, with the focus' initial contents.
struct EndingState {
    EndingFocus focus;
    u8 scene[2];
    u8 phase;
    u8 aux;
    u8 ready;
};
EndingState* gState = nullptr;
EndingHooks gHooks{};

// The starting focus depends on the ready byte, not on the pointer, so a record whose bytes are
// zeroed gets it again on the next access. It starts with kind and actorA at 255.
EndingState* state() {
    if (!gState) gState = mem::staticRecord<EndingState>();
    if (!gState->ready) {
        gState->focus = EndingFocus{255, 255, 0, 0, 0};
        gState->ready = 1;
    }
    return gState;
}

u8 sideOf(int side) { return side > 1 ? 0 : u8(side); }

// The first scene byte says whether the stage's scene is shown; the pause
// menu hears it too.
void setSceneByte() {
    EndingState* s = state();
    // Kind 0 turns the scene on; kind 1 and the starting 255 leave it off. The byte is a snapshot,
    // so a later change of kind doesn't alter it.
    s->scene[0] = s->focus.kind == 0 ? 1 : 0;
    PauseEndingSet(s->scene[0]);
}

// An area that holds another overlay is released before the ending's own loads.
void releaseForeign(s32 overlay) {
    const OverlayAreaId a = ovlGetArea(overlay);
    // An area that already holds the wanted overlay is left alone.
    if (ovlGetAreaOverlay(a) != overlay) ovlReleaseArea(a);
}

int handlerStep(int) { return mstEndingStep(); }
int handlerReset(int side) {
    mstEndingReset(side);
    return 0;
}
// Callers pick by index: 0 steps the ending and ignores its argument, 1 resets the focus for the
// given side and answers 0.
const EndingHandler kHandlers[2] = {handlerStep, handlerReset};

}  // namespace

EndingFocus* mstEndingFocus() { return &state()->focus; }
u8* mstEndingScene() { return state()->scene; }
u8 mstEndingPhase() { return state()->phase; }
void mstEndingPhaseSet(u8 phase) { state()->phase = phase; }
void mstEndingAuxSet(u8 value) { state()->aux = value; }
u8 mstEndingAux() { return state()->aux; }
const EndingHandler* mstEndingHandlers() { return kHandlers; }
void mstSetEndingHooks(const EndingHooks& hooks) { gHooks = hooks; }

// Career mode looks up the current event, the other modes the current competition, each in its own
// list. The same number can differ: 4 is absent from the events but present in the competitions.
int mstEndingNeeded() {
    static constexpr u8 kCareerEvents[] = {0, 2, 3, 6, 7, 9, 13, 15, 16, 20, 24, 25};
    static constexpr u8 kCompetitions[] = {2,  3,  4,  5,  8,  9,  10, 12, 14, 17, 19, 21, 25,
                                           27, 28, 29, 32, 33, 38, 39, 45, 57, 58, 64, 66};
    if (gwbGameMode() == GAME_MODE_CAREER) {
        const u8 e = mdaCurrentEvent();
        return std::find(std::begin(kCareerEvents), std::end(kCareerEvents), e) != std::end(kCareerEvents) ? 1 : 0;
    }
    const u8 c = mdbCurrentCompetition();
    return std::find(std::begin(kCompetitions), std::end(kCompetitions), c) != std::end(kCompetitions) ? 1 : 0;
}

int mstEndingIsRunning() { return state()->phase == 8 ? 1 : 0; }
int mstEndingAsk() { return state()->phase == 8 ? ndoQueryAsk() & 0xff : 0; }
// Answers 1 in the phases after the show and 0 before it. Once the phase is back at 0 the answer
// is 0 again, so it has to be read before then.
int mstEndingAskDone() {
    const u8 p = state()->phase;
    return p == 8 ? ndoQueryDone() & 0xff : p > 8 ? 1 : 0;
}
int mstEndingAskDone2() {
    const u8 p = state()->phase;
    return p == 8 ? ndoQueryDoneB() & 0xff : p > 8 ? 1 : 0;
}
void mstEndingNotify() {
    if (state()->phase == 8) ndoPhaseNotify(8);
}

// Touches the focus only: the phase, the scene bytes and byte3 stay. The 255 left in actorA also
// sends flowModeEnding to the league screen at its end.
void mstEndingReset(int side) {
    EndingFocus* f = mstEndingFocus();
    f->kind = 0;
    f->actorA = f->actorB = 255;
    f->side = sideOf(side);
}

void mstEndingFocusSet(int actor, int side) {
    EndingFocus* f = mstEndingFocus();
    f->kind = 0;
    f->actorA = f->actorB = u8(actor);
    f->side = sideOf(side);
}

void mstEndingFocusSetActor(int kind, int actor, int side) {
    EndingFocus* f = mstEndingFocus();
    f->kind = u8(kind);
    f->actorA = u8(actor);
    f->actorB = 255;
    f->side = sideOf(side);
    // For kind 1 the actor's own team overrides the side passed in, reduced to its lowest bit, so
    // team 3 gives side 1. Without such an actor the passed side stays.
    if (kind == 1)
        if (const MatchActor* a = mchActor(u32(actor))) f->side = a->team & 1;
}

void mstEndingFocusSetByte3(u8 value) { mstEndingFocus()->byte3 = value; }
int mstEndingSide() { return mstEndingFocus()->side & 1; }
int mstEndingFocusActorB() { return mstEndingFocus()->actorB; }
int mstEndingFocusByte3() { return mstEndingFocus()->byte3; }

// The normal path is 0, 2, 6, 8, 10 and back to 0. As the phase is 0 again when 1 is returned, a
// further call starts another ending if one is still needed.
int mstEndingStep() {
    EndingState* s = state();
    switch (s->phase) {
    case 0:
        if (!mstEndingNeeded()) return 1;
        if (!fileAllDone()) return 0;
        mnNowLoadingOpen(0);
        setSceneByte();
        releaseForeign(kNdoOverlay);
        logf("setup: the ending follows the stage");
        s->phase = 2;
        return 0;
    case 2:
        if (ovlLoad(kNdoOverlay)) s->phase = 6;
        return 0;
    case 6:
        if (fileAllDone()) s->phase = 8;
        return 0;
    case 8:
        if (ndoRun()) s->phase = 10;
        return 0;
    case 10:
        ovlReleaseArea(ovlGetArea(kNdoOverlay));
        s->phase = 0;
        return 1;
    // No step above leads to 11. It ends the sequence at once, without releasing the overlay area.
    case 11:
        s->scene[0] = 0;
        s->phase = 0;
        return 1;
    default:
        s->scene[0] = 0;
        return 0;
    }
}

// The path runs from 0 to 2 and then phase by phase to 11. The two overlays come in on separate
// calls, and the phrase data is requested only after both.
void flowModeEnding() {
    EndingState* s = state();
    switch (s->phase) {
    case 0:
        if (!fileAllDone()) return;
        mnNowLoadingOpen(0);
        setSceneByte();
        s->scene[1] = 0;
        ovlClearArea(ovlGetArea(kSelect1Overlay));
        releaseForeign(kGameOverlay);
        releaseForeign(kNdoOverlay);
        logf("setup: ending sequence");
        s->phase = 2;
        return;
    case 2:
        if (ovlLoad(kGameOverlay)) s->phase = 3;
        return;
    case 3:
        if (ovlLoad(kNdoOverlay)) s->phase = 4;
        return;
    case 4:
        cmtLoadPhraseData();
        s->phase = 5;
        return;
    case 5:
        // The commentary starts only when the phrase data requested in phase 4 has finished
        // loading.
        if (!fileAllDone()) return;
        crwdInit();
        cmtStart();
        if (gHooks.startValues) gHooks.startValues();
        timgSkipEmblemApply(1);
        gmoFlowSet(1, 0);
        s->phase = 6;
        return;
    case 6:
        if (mldFull()) s->phase = 7;
        return;
    case 7:
        mldMatchSetup();
        gmoFlowSet(1, 0);
        // The award scene is drawn in the stadium: 3D and the scene's switches on.
        mdiSet3dOn(1);
        stsSetDrawEnabled(1);
        stsSetEffectsEnabled(1);
        stsSetUpdateFlag();
        // the ending plays letter-boxed
        mnNowLoadingCinescoStart();
        // From here the query functions reach the overlay, so the match set-up and the drawing
        // switches come first.
        s->phase = 8;
        return;
    case 8:
        // Only the answer 1 ends the show here, while mstEndingStep accepts any non-zero value.
        if (ndoRun() == 1) {
            gmoFlowSet(1, 0);
            mnNowLoadingCinescoStop();
            s->phase = 9;
            return;
        }
        sndCallPendingHook();
        sdirFrame();
        return;
    case 9:
        // Repeated until the match is unloaded; the commentary closes after that, and the overlays
        // go last, in phase 10.
        if (!mldUnload()) return;
        cmtShutdown();
        s->phase = 10;
        return;
    case 10:
        ovlReleaseArea(ovlGetArea(kGameOverlay));
        ovlReleaseArea(ovlGetArea(kNdoOverlay));
        s->phase = 11;
        return;
    case 11: {
        mnNowLoadingCinescoStop();
        // The phase goes back to 0 before the flow moves on, so the next ending starts from its
        // first step.
        s->phase = 0;
        flowSetMode(1, 0);
        flowSetMode(2, 0);
        const EndingFocus* f = mstEndingFocus();
        // An actor of kind 1 leads back to the career hub. Otherwise actorA decides: 255 goes to
        // the league screen in cup mode, while a set actor, such as 5, goes to the main menu and
        // keeps the game mode.
        if (f->kind == 1) {
            gwbSetGameMode(GAME_MODE_CAREER);
            flowSetMode(0, FLOW_MODE_A_HUB);
        } else if (f->actorA == 255) {
            gwbSetGameMode(GAME_MODE_CUP);
            flowSetMode(0, FLOW_LEAGUE_PROG);
        } else {
            flowSetMode(0, FLOW_MAIN_MENU);
        }
        logf("setup: ending over, flow mode %d", flowGetMode(0));
        return;
    }
    default:
        s->scene[0] = s->scene[1] = 0;
        s->phase = 0;
        return;
    }
}
