// Run-state, time, ball, side and settings queries, and the condition set
// fillers.
#include "commentary/queries.h"

#include "commentary/engine.h"
#include "commentary/records.h"
#include "competition/competition_record.h"
#include "football/match_team_data.h"
#include "football/user_data.h"
#include "match/ball_step.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "overlays/game/game.h"
#include "overlays/game/game_answers.h"
#include "overlays/game/game_crowd.h"
#include "overlays/game/game_stats.h"
#include "overlays/league_prog/league_queries.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_predicates.h"
#include "sound/sound_director.h"
#include "stadium/scene_conditions.h"

#include <cstring>

namespace {

const MatchRunState& run() { return gwbGet()->run; }

const u8* sideEntry(u32 offset, u32 side) {
    const SideTeamRecord* r = mtdSideTeam(int(side & 1));
    if (!r) return nullptr;
    // The offset counts on from the side's current entry, and only seven entries exist: index 5
    // with offset 1 reads entry 6, with offset 2 it gives null.
    const u32 i = run().sideEntryIndex[side & 1] + offset;
    return i < 7 ? r->subPlans[i] : nullptr;
}

// The side of the current event: the engine's code, or side 1 when its
// first side test says 0.
u8 eventSide() {
    // Read as signed, so engine codes 128 to 255 are negative and fall through to the side test.
    const s8 c = s8(gmoEventSideCode());
    if (c >= 0) return u8(c);
    return gmoSideTestA(0) == 0 ? 1 : 0;
}

int tacticByte(u8* out, s8 answer, u32 byte) {
    // An answer of 0 or more from the overlay wins. Only a negative one makes the code look in the
    // current plan entry of the event side, where a missing entry gives 0.
    if (answer >= 0) {
        *out = u8(answer);
        return 1;
    }
    const u8* e = sideEntry(0, eventSide());
    *out = e ? e[byte] : 0;
    return 1;
}

}  // namespace

// ---- match time and run state

u8 cmqGetMatchMinute() { return gmoMatchMinute(); }
u8 cmqGetPeriod() { return run().period; }

u8 cmqGetQuarterIndex() {
    // The low seven bits are minutes and the top bit takes one quarter off: 45 gives 3, but 45
    // with the top bit set (173) gives 2.
    const u8 t = gmoMatchTimeCode();
    return u8((t & 127) / 15 - (t >> 7));
}

int cmqGetTimeCodeMinutes(u8* out) {
    *out = gmoMatchTimeCode() & 127;
    return 1;
}

u32 cmqGetCountdown() { return run().periodStepsLeft; }
s16 cmqGetCountdownB() { return run().addedSteps; }

u8 cmqIsPlayRunning() {
    const MatchRunState& r = run();
    // The stored byte is returned as it is, so callers should test for nonzero and not for 1.
    if (r.countdownActive) return r.countdownActive;
    return r.periodStepsLeft == 0 && r.addedSteps == 0 && r.restartByte == 0 ? 1 : 0;
}

u8 cmqGetRestartState(u32 flag) {
    // The order of the tests is the priority: restart flag, situation 22, the unknown answer 255,
    // then the engine's own state. That state is passed on only when no period steps are left or
    // in full-load mode; with 300 steps left an answer of 1 becomes 0.
    const u8 s = u8(gmoMatchCondG(nullptr));
    if (run().restartFlag) return flag ? 2 : 0;
    if (cmtGetSituation(22)) return 2;
    if (s == 255) return 255;
    if (run().periodStepsLeft == 0 || gwbGameMode() == GAME_MODE_FULL_LOAD) return s;
    return 0;
}

u8 cmqGetRestartFlag() { return run().restartFlag; }

int cmqGetStepCount(u32* out) {
    *out = mchGetStepCount();
    return 1;
}

u8 cmqGetDoubleStep() { return mchGetDoubleStep(); }
s8 cmqGetPauseState() { return mchGetPauseState(); }
s8 cmqIsPauseEnabled() { return mchIsPauseEnabled(); }
u8 cmqGetNetworkPause() { return run().networkPause; }
u8 cmqGetFlowFlag() { return run().flowFlag; }
u8 cmqGetControlMode() { return run().controlMode; }
u8 cmqGetWorkByteA() { return run().workByteA; }
u8 cmqGetWorkByteA2() { return run().workByteA; }
u8 cmqGetWorkByteB() { return run().workByteB; }
u8 cmqGetWorkByteC() { return run().workByteC; }
u8 cmqGetWorkByteD() { return run().workByteD; }
f32 cmqGetRunValueF() { return f32(run().runValueF); }
f32 cmqGetSideValue(u32 index) { return run().sideValues[index & 1]; }

int cmqGetRunVector(f32 out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = run().runPoint[i];
    return 1;
}

// Only the low 16 bits are kept, read as signed, before the change to float: 65535 comes out as
// -1.
int cmqGetLandingX(f32* out) {
    *out = f32(s16(mchGetLandingX()));
    return 1;
}

int cmqGetLandingZ(f32* out) {
    *out = f32(s16(mchGetLandingZ()));
    return 1;
}

u8 cmqGetTouchRecord(u32 i) { return i < 10 ? run().touchHistory[i] : 255; }

// ---- ball

int cmqGetBallPos(f32 out[3]) {
    const BallState* b = balGet();
    out[0] = b->x;
    out[1] = b->y;
    out[2] = b->z;
    return 1;
}

s32 cmqGetBallX(f32* out) {
    const f32 x = balGet()->x;
    if (out) *out = x;
    // The returned number drops the fraction towards zero, so -3.7 returns -3 while the output
    // keeps -3.7.
    return s32(x);
}

u16 cmqGetBallWordA() { return u16(balGet()->words[0]); }
u8 cmqGetBallByteB() { return balGet()->state; }

int cmqIsBallPathTurning() {
    const BallState* b = balGet();
    // The first path array read as the integer track.
    s32 t0, t1;
    // Copies the four bytes unchanged; an ordinary cast would convert the float's value instead of
    // reading its bits.
    std::memcpy(&t0, &b->predX[0], 4);
    std::memcpy(&t1, &b->predX[1], 4);
    // Only a step from positive to negative counts. The opposite change, or a zero in either
    // place, answers 0.
    return t0 > 0 && t1 < 0;
}

// ---- sides

int cmqGetSideEntryIndex(u32* out, u32 side) {
    *out = run().sideEntryIndex[side & 1];
    return 1;
}

u8 cmqGetSideEntryIndexB(u32 side) { return run().sideEntryIndex[side & 1]; }

int cmqGetSideUserFlag(u32* out, u32 side) {
    *out = run().sideUserFlags[side & 1];
    return 1;
}

// A missing entry reads as 0, which the caller cannot tell from a stored 0, since the return is 1
// both times.
int cmqGetSideEntryByteA(u8* out, u32 offset, u32 side) {
    const u8* e = sideEntry(offset, side);
    *out = e ? e[0] : 0;
    return 1;
}

int cmqGetSideEntryByteB(u8* out, u32 offset, u32 side) {
    const u8* e = sideEntry(offset, side);
    *out = e ? e[1] : 0;
    return 1;
}

int cmqIsSideControlled(u32 side) {
    side &= 1;
    // A side with no user flag is never controlled, whatever the mode.
    if (run().sideUserFlags[side] == 0) return 0;
    const bool a = gmoSideControlAnswer(side) != 0;
    // Modes 1, 4 and 5 turn the overlay's answer round for side 0, and mode 2 does so for side 1.
    // In mode 1 a yes for side 0 therefore returns 0, while the same yes for side 1 returns 1.
    switch (run().controlMode) {
    case 0: return a;
    case 1:
    case 4:
    case 5: return side == 0 ? !a : a;
    case 2: return side == 0 ? a : !a;
    case 3: return 1;
    default: return 0;
    }
}

int cmqGetSideOverlayWord(u32* out, u32 side) {
    *out = u16(gmoSideValueA(side & 0xff));
    return 1;
}

int cmqGetEventSide(u8* out) {
    *out = eventSide();
    return 1;
}

// Falls back on byte 1 of the plan entry and the B form on byte 0, the reverse of the letters in
// cmqGetSideEntryByteA and B.
int cmqGetEventTacticByteA(u8* out) { return tacticByte(out, gmoEventByteA(), 1); }
int cmqGetEventTacticByteB(u8* out) { return tacticByte(out, gmoEventByteB(), 0); }

// ---- game mode and settings

int cmqIsGameMode4() { return gwbGameMode() == 4; }
int cmqIsGameMode14() { return gwbGameMode() == 14; }

u8 cmqGetCommentaryFrequency() {
    const u8* s = dbUserDataSoundSettings();
    return s ? s[1] : 0;
}

u8 cmqGetPlayerCallSetting() {
    const u8* s = dbUserDataSoundSettings();
    return s ? s[6] : 0;
}

u8 cmqGetDirectorByte() {
    const CrowdFields* c = crwdFields();
    return c ? c->crowdLevel : 0;
}

// Career mode keeps its stage in the competition record; every other mode asks the league overlay.
u8 cmqGetStageInEvent() { return gwbGameMode() == GAME_MODE_CAREER ? compStageInEvent() : lpoStageInEvent(); }
int cmqConstantZero() { return mstFlagZero(); }
int cmqIsSceneStubZero() { return stsQueryStub() == 0; }
// An unset rate of 0 is replaced by 30, so callers can divide by the result.
u8 cmqGetLogicFrameRate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30; }

// ---- condition set fillers

void cmtBitsetSetNoWait(ConditionBitset* set) { set->noWait = 1; }

int cmtBitsetSetValue(ConditionBitset* set, s32 value) {
    set->value = u32(value);
    return 1;
}

int cmtBitsetSetTeam(ConditionBitset* set, u8 team) {
    set->team = team;
    return 1;
}

// Actor 255 stores team 255, because cmqGetActorTeam does not normalise it.
int cmtBitsetSetTeamOf(ConditionBitset* set, u32 actor) { return cmtBitsetSetTeam(set, cmqGetActorTeam(actor)); }

u8 cmtBitsetSetSubject(ConditionBitset* set, u8 subject) { return set->subject = subject; }

u8 cmtBitsetSetSides(ConditionBitset* set, u8 side, u32 relation) {
    set->side = side;
    static const u8 kOther[6] = {255, 0, 1, 255, 0, 0};
    // Relations 1, 4 and 5 give side 0, relation 2 gives side 1, and 0 and 3 give 255. A relation
    // of 6 or more leaves otherSide as it was.
    if (relation < 6) set->otherSide = kOther[relation];
    return side;
}
