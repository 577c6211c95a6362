/*
 * Keeps the small services a running match shares. Injured players' appearance events are stamped
 * once with the match clock, and a later sync compares the stamps with a given time and updates
 * the character record. The flag words, the logic rate and the elapsed time live in the game work
 * block, while the hook table, the pacing and the replaceable clock are held here. The start mark
 * must be set before the elapsed time is updated, and readers get the value of the last update,
 * not a fresh reading.
 */
#include "match/match_runtime.h"

#include "console/kernel.h"
#include "match/injuries.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "net/block_transfer.h"
#include "overlays/game/game.h"
#include "players/character_record.h"
#include "runtime/game_work.h"

namespace {

MchClock gClock = nullptr;
FramePacing gPacing{};

s32 hookTrueB(u32, u32) { return 1; }
MchFrameHook gHooks[kMatchFrameHooks] = {mchHookNone, mchHookNone, mchHookNone, mchHookTrue, mchHookNone, hookTrueB};

MatchPlayer* playerOf(const MatchActor* a) { return a ? mchPlayer(a->team, a->slot) : nullptr; }

bool injured(const MatchPlayer* p) { return p && mchGetInjuryLevel(&p->injury) != 0; }

// -1 marks an event that has not happened. The test must come first, since as an unsigned number
// -1 would equal the largest time.
bool reached(s32 mark, u32 t) { return mark != -1 && t >= u32(mark); }

u32* flagWords() { return gwbGet()->matchFlagWords; }

}  // namespace

// ---- appearance events

void mchAppearanceSync(u32 actor, u32 t) {
    MatchActor* a = mchActor(actor);
    const MatchPlayer* p = playerOf(a);
    CharacterRecord* m = chrByIndex(mchActorIndex(actor));
    u8 bits = 0, flag = 0;
    // A player who is not injured gets all bits cleared, even if his event times are still set.
    if (injured(p)) {
        if (reached(p->eventTimes[0], t)) bits |= 1;
        if (reached(p->eventTimes[1], t)) bits |= 2;
        if (reached(p->eventTimes[2], t)) flag = 1;
    }
    u8 oldBits = 0, oldFlag = 0;
    if (m) {
        oldBits = m->appearanceBits;
        oldFlag = m->appearanceFlag;
        m->appearanceBits = bits;
        m->appearanceFlag = flag;
    }
    // Tells of this sync only: a second one with the same result sets it back to 0. Without a
    // character record nothing counts as changed.
    a->appearanceChanged = m && (bits != oldBits || flag != oldFlag) ? 1 : 0;
}

// The largest time lies at or past every stamp, so each event recorded so far shows.
void mchAppearanceSyncNow(u32 actor) { mchAppearanceSync(actor, 0xffffffffu); }

void mchAppearanceSyncAll() {
    for (u32 id = 1; id <= 22; ++id) mchAppearanceSyncNow(id);
}

void mchRecordAppearanceEvent(u32 actor, u32 type) {
    MatchPlayer* p = playerOf(mchActor(actor));
    // Only the first event of each type is stamped; later ones leave its time alone.
    if (!injured(p) || type < 1 || type > 3 || p->eventTimes[type - 1] != -1) return;
    const MatchRunState* r = mchRun();
    p->eventTimes[type - 1] = s32(gmoMatchClock(r->period, r->periodStepsLeft));
}

void mchResetAppearance() {
    for (u32 id = 1; id <= 22; ++id) {
        if (CharacterRecord* m = chrByIndex(id)) m->appearanceBits = m->appearanceFlag = 0;
        mchActor(id)->appearanceChanged = 0;
    }
}

void mchResetEventTimes(u32 side, u32 slot) {
    if (MatchPlayer* p = mchPlayer(side, slot))
        for (s32& t : p->eventTimes) t = -1;
}

// ---- flag words: teams other than 0 and 1 name no word

void mchSetFlagWord(u32 team, u32 value) {
    // Only the low byte names the team, so 256 acts as team 0.
    if ((team & 0xff) < 2) flagWords()[team & 0xff] = value;
}

void mchSetFlagWordAll(u32 team, int flag) { mchSetFlagWord(team, flag ? 0xffffffffu : 0); }

void mchSetFlagBit(u32 team, u32 bit, int flag) {
    if ((team & 0xff) >= 2) return;
    u32& w = flagWords()[team & 0xff];
    // Bit numbers wrap at 32: bit 35 is bit 3.
    const u32 m = 1u << (bit % 32);
    w = flag ? w | m : w & ~m;
}

u32 mchTestFlagBit(u32 team, u32 bit) {
    return (team & 0xff) < 2 ? flagWords()[team & 0xff] & (1u << (bit % 32)) : 0;
}

int mchActorFlagTest(u32 actor) {
    if (gwbGameMode() != GAME_MODE_TRAINING) return 1;
    const bool test = (gmoCheckEmptySlots() != 0 && gmoModeTestA() == 0) || gmoModeTestB() != 0 ||
                      (gmoModeTestC() != 0 && (gmoModeKind() == 5 || gmoModeKind() == 6));
    if (!test) return 1;
    const MatchActor* a = mchActor(actor);
    const u32 id = mchActorIndex(actor);
    // Ids 1-11 and 12-22 both map to bits 0-10, so id 14 of the second side tests bit 2. The side
    // picks the offset, the team picks the word.
    const u32 k = a->side == 0 ? id - 1 : id - 12;
    return mchTestFlagBit(a->team, k) ? 1 : 0;
}

// ---- frame hooks

MchFrameHook* mchGetFrameHooks() { return gHooks; }
s32 mchHookNone(u32, u32) { return 0; }
s32 mchHookTrue(u32, u32) { return 1; }

s32 mchCallHook5(u32 a, u32 b) {
    // The hook's own result is dropped; the caller gets 1 either way.
    if (gHooks[5]) gHooks[5](a, b);
    return 1;
}

// ---- pacing and elapsed time

FramePacing* mchFramePacing() { return &gPacing; }

u32 mchClockMs() {
    if (gClock) return gClock();
    SceKernelSysClock c{};
    sceKernelGetSystemTime(&c);
    u32 sec = 0, usec = 0;
    sceKernelSysClock2USec(&c, &sec, &usec);
    // 2 s and 345678 us give 2345 ms.
    return sec * 1000u + usec / 1000u;
}

void mchSetClock(MchClock clock) { gClock = clock; }

void mchMeasureFrameLag() {
    const u8 rate = gwbGet()->logicFrameRate;
    const f32 d = 1000.0f / f32(rate ? rate : 30);
    FramePacing& p = gPacing;
    const u32 now = mchClockMs();
    // Lag grows by the real time since the last call and shrinks by one step's budget. At rate 30
    // the budget is 33.3 ms, so a 50 ms frame adds 16.7.
    p.frameLag += f32(now - p.lastFrameMs);
    p.lastFrameMs = mchClockMs();
    p.frameLag -= d;
    // The limits, 83.3 and -33.3 ms at rate 30, stop one long stall or a run of fast frames from
    // weighing on many later frames.
    if (p.frameLag >= 2.5f * d) p.frameLag = 2.5f * d;
    if (p.frameLag < -d) p.frameLag = -d;
    p.pacedFrames += 1;
    const u32 t = mchClockMs();
    // The frame count is published and restarted once at least a second has passed, so a late call
    // gives a count over a longer span.
    if (t >= p.fpsMarkMs + 1000u) {
        p.fpsMarkMs = mchClockMs();
        p.measuredFps = p.pacedFrames;
        p.pacedFrames = 0;
    }
}

void mchSetStartMark(u32 ms) { gwbGet()->startMarkMs = ms; }
u32 mchGetElapsedTime() { return gwbGet()->elapsedMs; }
void mchUpdateElapsedTime() { gwbGet()->elapsedMs = mchClockMs() - gwbGet()->startMarkMs; }

int mchNetStampElapsed() {
    // Sends the elapsed time as last updated; nothing is measured here.
    nbxSetTimeWord(mchGetElapsedTime());
    return nbxTransferFlagWord() != 0 ? 1 : 0;
}
