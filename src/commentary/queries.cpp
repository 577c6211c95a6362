#include "commentary/queries.h"

#include "football/user_data.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

namespace {

const MatchRunState& run() { return gwbGet()->run; }

}  // namespace

u8 cmqGetDoubleStep() { return mchGetDoubleStep(); }

u8 cmqGetCommentaryFrequency() {
    const u8* s = dbUserDataSoundSettings();
    return s ? s[1] : 0;
}

u8 cmqGetPlayerCallSetting() {
    const u8* s = dbUserDataSoundSettings();
    return s ? s[6] : 0;
}

s8 cmqGetPauseState() { return mchGetPauseState(); }

u8 cmqIsPlayRunning() {
    const MatchRunState& r = run();
    if (r.countdownActive) return r.countdownActive;
    return r.periodStepsLeft == 0 && r.addedSteps == 0 && r.restartByte == 0 ? 1 : 0;
}

u8 cmqIsReplayActive() { return u8(gmoReplayActive()); }
u8 cmqGetControlMode() { return 0; }
u8 cmqGetFlowFlag() { return 0; }
u8 cmqGetNetworkPause() { return 0; }
u8 cmqGetPeriod() { return run().period; }
u8 cmqGetScore(u32 side) { return side < 2 ? gmoGoals(side) : 0; }
u8 cmqGetTouchRecord(u32 i) { return i < 10 ? run().touchHistory[i] : 255; }

u8 cmqGetActorTeam(u32 actor) {
    const MatchActor* a = actor == 255 ? nullptr : mchActor(actor);
    return a ? a->side : 255;
}

u8 cmqGetActorSlot(u32 actor) {
    const MatchActor* a = actor == 255 ? nullptr : mchActor(actor);
    return a ? a->slot : 255;
}

u8 cmqGetCrowdState() { return 0; }
u8 cmqGetEventActor(u32) { return 255; }
u8 cmqGetMarkedActor() { return 255; }
u8 cmqGetWorkByteD() { return 255; }
u8 cmqGetWorkByteA() { return 0; }

f32 cmqGetBallX() { return balGet()->x; }

f32 cmqScaleBySide(u32 actor, int flag, f32 x) {
    const MatchActor* a = actor == 255 ? nullptr : mchActor(actor);
    if (!a) return x;
    const bool reversed = a->sideFactor < 0 || (a->sideFactor == 0 && a->side == 1);
    return (reversed == (flag == 1)) ? -x : x;
}

u8 cmqGetFirstLegGoals(u32) { return 0; }
u8 cmqAwayGoalRule() { return 0; }
u8 cmqGetLogicFrameRate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30; }
const u8* cmqPresentationHistory() { return gmoPresentationState()->history[0]; }
