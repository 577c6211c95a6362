#include "commentary/queries.h"

#include "commentary/engine.h"
#include "commentary/records.h"
#include "football/user_data.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

namespace {

const MatchRunState& run() { return gwbGet()->run; }

// The run state keeps no losing side of a forced result yet: side 1 loses.
u8 forcedResultSide() { return 1; }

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
u8 cmqGetScore(u32 team) {
    // A forced result: the losing side 0, the other 3.
    if (cmtGetSituation(22)) return team == forcedResultSide() ? 0 : 3;
    return team < 2 ? gmoGoals(team) : 0;
}
u8 cmqGetTouchRecord(u32 i) { return i < 10 ? run().touchHistory[i] : 255; }

u8 cmqGetActorTeam(u32 actor) {
    if (actor == 255) return 255;   // not normalised
    return mchActor(actor)->team;
}

u8 cmqGetActorSide(u32 actor) { return mchActor(actor)->side; }

u8 cmqGetActorSlot(u32 actor) { return mchActor(actor)->slot; }

int cmqGetActorTeamSlot(u8* team, u8* slot, u32 actor) {
    // Strict: the referee and numbers past the line-ups name nobody.
    if (actor == 0 || (actor >= 23 && actor != 255)) {
        *team = *slot = 255;
        return 0;
    }
    *team = cmqGetActorTeam(actor == 255 ? 1 : actor);
    *slot = cmqGetActorSlot(actor);
    return 1;
}

int cmqIsGoalkeeper(u32 actor) { return actor == 1 || actor == 12; }

u8 cmqGetCrowdState() { return 0; }
u8 cmqGetEventActor(u32) { return 255; }
u8 cmqGetMarkedActor() { return 255; }
u8 cmqGetWorkByteD() { return 255; }
u8 cmqGetWorkByteA() { return 0; }

f32 cmqGetBallX() { return balGet()->x; }

f32 cmqScaleBySide(u32 actor, s32 b, f32 v) { return f32(b) * (v * f32(mchActor(actor)->sideFactor)); }

u8 cmqGetFirstLegGoals(u32) { return 0; }
u8 cmqAwayGoalRule() { return 0; }
u8 cmqGetLogicFrameRate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30; }
const u8* cmqPresentationHistory() { return gmoPresentationState()->history[0]; }

// Condition set fillers.

void cmtBitsetSetNoWait(ConditionBitset* set) { set->noWait = 1; }

int cmtBitsetSetValue(ConditionBitset* set, s32 value) {
    set->value = u32(value);
    return 1;
}

int cmtBitsetSetTeam(ConditionBitset* set, u8 team) {
    set->team = team;
    return 1;
}

int cmtBitsetSetTeamOf(ConditionBitset* set, u32 actor) { return cmtBitsetSetTeam(set, cmqGetActorTeam(actor)); }

u8 cmtBitsetSetSubject(ConditionBitset* set, u8 subject) { return set->subject = subject; }

u8 cmtBitsetSetSides(ConditionBitset* set, u8 side, u32 relation) {
    set->side = side;
    static const u8 kOther[6] = {255, 0, 1, 255, 0, 0};
    if (relation < 6) set->otherSide = kOther[relation];
    return side;
}
