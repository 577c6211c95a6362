#include "football/match_situation.h"

#include "console/log.h"
#include "console/memory.h"
#include "football/match_team_data.h"
#include "football/play_stats.h"
#include "gfx2d/sprite.h"
#include "match/kickoff_setup.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "matchview/motion.h"
#include "overlays/game/game.h"
#include "overlays/game/game_changes.h"
#include "overlays/game/game_situation.h"
#include "overlays/game/game_stats.h"
#include "players/character_record.h"
#include "players/match_characters.h"
#include "players/match_rate.h"
#include "runtime/file_loader.h"
#include "runtime/game_work.h"
#include "runtime/heap.h"
#include "runtime/settings.h"

#include <cstring>
#include <vector>
#include <utility>

namespace {

MsitRequest gReq{};
MsitHooks gHooks{};
u8 gStep = 0;
s32 gFrames = 0;
s32 gActive = 0;
SpriteList* gBackdrop = nullptr;

constexpr u32 kSideSlots = 32;
constexpr s32 kSideEventValue = 10;
constexpr int kWaitFrames = 10;
constexpr u32 kSituationMotion = 447;
constexpr f32 kGoalLineX = 13465.0f, kCornerZ = 8757.0f, kBallPlaceY = -28.0f;

bool secondHalfEnds(u8 period) { return period == 1 || period == 3; }

// The first actor of a side's block: 1 for side 0 in periods 0 and 2 and for
// side 1 in periods 1 and 3, else 12.
u32 firstActor(u32 side, u8 period) { return (side == 0) != secondHalfEnds(period) ? 1 : 12; }

u8 firstByte(f32 v) {
    u8 b[4];
    std::memcpy(b, &v, 4);
    return b[0];
}

void forSide(u32 side, void (*fn)(MatchPlayer*)) {
    for (u32 slot = 0; slot < kSideSlots; ++slot)
        if (MatchPlayer* p = mchPlayer(side, slot)) fn(p);
}

// The requests that take effect in the frame they are seen.
void applyAtOnce() {
    if (gReq.requestMask & MSIT_AWAY_STAMINA) {
        static u8 percent;
        percent = gReq.awayStamina;
        forSide(1, [](MatchPlayer* p) { p->stamina = p->staminaHold = s32(s64(p->staminaFull) * percent / 100); });
        gReq.requestMask &= ~u32(MSIT_AWAY_STAMINA);
    }
    if (gReq.requestMask & MSIT_AWAY_CONDITION) {
        forSide(1, [](MatchPlayer* p) { p->condition = 1; });
        gReq.requestMask &= ~u32(MSIT_AWAY_CONDITION);
    }
    if (gReq.requestMask & MSIT_SIDE_EVENTS) {
        for (u32 s = 0; s < 2; ++s)
            for (s32 n = 0; n < gReq.sideEvents[s]; ++n) gmoSideApply(s, kSideEventValue);
        gReq.requestMask &= ~u32(MSIT_SIDE_EVENTS);
    }
    if (gReq.requestMask & MSIT_SUBS) {
        for (int s = 0; s < 2; ++s) {
            u8* c = mtdSubCounters(s);
            if (!c) continue;
            c[1] = c[2] = gReq.subCounters[s];
            // the changes made sit in the entries before the first pending one:
            // the next change writes behind them, and the plans stay inside the seven
            const u8 made = gReq.subCounters[s] < 7 ? gReq.subCounters[s] : 7;
            gwbGet()->run.sideEntryIndex[s] = made;
            if (c[0] > 7 - made) c[0] = u8(7 - made);
            gmoChangesResume(u32(s), made);
        }
        gReq.requestMask &= ~u32(MSIT_SUBS);
    }
}

// Flag 16: outCount outfield players of each side chosen at random leave the
// match; the keeper (the block's first actor) never.
void takePlayersOut(u8 period) {
    for (u32 s = 0; s < 2; ++s) {
        const u32 g = firstActor(s, period);
        u32 list[kMsitOutfield];
        u32 left = kMsitOutfield;
        for (u32 k = 0; k < kMsitOutfield; ++k) list[k] = k + 1;
        const u32 count = gReq.outCount[s] > kMsitOutfield ? kMsitOutfield : gReq.outCount[s];
        for (u32 n = 0; n < count; ++n) {
            const u32 r = u32(rndInt(int(left)));
            const u32 offset = list[r < left ? r : left - 1];
            for (u32 k = (r < left ? r : left - 1); k + 1 < left; ++k) list[k] = list[k + 1];
            --left;
            const MatchActor* a = mchActor(g + offset);
            if (!a) continue;
            if (MatchPlayer* p = mchPlayer(a->team, a->slot)) {
                p->inPlay = 0;
                p->matchCounts[1] = 1;
            }
        }
    }
    gReq.requestMask &= ~u32(MSIT_OUT);
}

void setRestart(MatchRunState& run, u8 period) {
    s32 d = gReq.restartSide == 1 ? 1 : -1;
    if (secondHalfEnds(period)) d = -d;
    switch (gReq.restartKind) {
    case 0: {
        BallState* b = balGet();
        if (b) {
            b->x = b->prevPos[0] = gReq.pointX;
            b->y = b->prevPos[1] = kBallPlaceY;
            b->z = b->prevPos[2] = gReq.pointZ;
            b->vertSpeed = 0.0f;
            b->speed = 0;
            b->spin = 0;
            run.restartPointX = b->x;
            run.restartPointZ = b->z;
        }
        run.restartType = 4;
        break;
    }
    case 1:
        run.restartPointX = -kGoalLineX * f32(d);
        run.restartPointZ = firstByte(gReq.pointX) == 0 ? -kCornerZ : kCornerZ;
        run.restartType = 3;
        run.restartSubType = run.restartPointX <= 0.0f ? 5 : 6;
        break;
    case 2:
        run.restartPointX = kGoalLineX * f32(d);
        run.restartPointZ = -kCornerZ;
        run.restartType = 3;
        run.restartSubType = run.restartPointX <= 0.0f ? 3 : 4;
        break;
    case 3: run.restartType = 4; break;
    case 4: {
        run.restartPointX = gReq.pointX;
        run.restartPointZ = firstByte(gReq.pointZ) == 0 ? -kCornerZ : kCornerZ;
        run.restartType = 3;
        run.restartSubType = d == 1 ? 2 : 1;
        const u8 taker = gmoRestartTaker(firstActor(gReq.restartSide ^ 1u, period));
        run.lastToucher = taker;
        run.recentTouchers[0] = taker;
        break;
    }
    default: run.restartType = 0; break;
    }
}

// The clock: a minute past the period's length counts as its end.
void setClock(MatchRunState& run, u8 period) {
    static constexpr u32 kBase[4] = {0, 45, 90, 105};
    const u32 length = period < 2 ? 45 : 15;
    const u32 minute = gReq.minute > length ? length : gReq.minute;
    mchSetPeriod(period);
    gmoSideStateClear(period);
    run.periodStepsLeft = u32(f64(run.periodStepsLeft) * f64(length - minute) / f64(length));
    gmoStatsReset((kBase[period & 3] + minute) & 127);
    gReq.requestMask &= ~u32(MSIT_CLOCK);
}

void rebuild() {
    MatchRunState& run = gwbGet()->run;
    sprListFree(gBackdrop);
    gBackdrop = nullptr;
    const u8 period = gReq.period;
    mchSetPeriod(period);
    if (!(gReq.requestMask & MSIT_RESTART)) {
        gReq.restartKind = 5;
        gReq.restartSide = secondHalfEnds(period) ? 1 : 0;
    }
    mchSetPauseEnabled(0);
    gmoSituationBegin();
    mchRestoreStamina();
    if (secondHalfEnds(period)) {
        for (u32 k = 0; k <= 10; ++k) {
            MatchActor* a = mchActor(1 + k);
            MatchActor* b = mchActor(12 + k);
            if (a && b) std::swap(*a, *b);
        }
        for (u32 id = 1; id <= 22; ++id)
            if (MatchActor* a = mchActor(id)) {
                a->id = u8(id);
                a->side = id <= 11 ? 0 : 1;
                a->sideFactor = id <= 11 ? 1 : -1;
            }
    }
    if (gReq.requestMask & MSIT_OUT) takePlayersOut(period);
    for (u32 id = 1; id <= 22; ++id) gmoActorReset(id, 0);
    for (u32 id = 0; id <= 22; ++id)
        if (MatchActor* a = mchActor(id))
            if (MotionController* c = a->controller.get()) motSet(c, kSituationMotion, 0);
    const s32 code = msitRestartCode(gReq.restartKind);
    gmoRestartPrepare(code);
    for (u32 id = 1; id <= 22; ++id) {
        MatchActor* a = mchActor(id);
        if (!a) continue;
        const MatchPlayer* p = mchPlayer(a->team, a->slot);
        const int shown = gmoActorPresent(id) && p && p->inPlay == 1 ? 1 : 0;
        if (MotionController* c = a->controller.get()) c->shown = u8(shown);
        chrSetShown(chrMatchCharacter(id), shown);
    }
    setRestart(run, period);
    run.addedSteps = 0;
    mchSetResetWord(0);
    if (gReq.requestMask & MSIT_CLOCK) setClock(run, period);
    gmoSituationHookA(0);
    gmoSituationHookB();
    const u32 g = firstActor(gReq.restartSide & 1u, period);
    run.restartActor = gReq.restartKind == 2 ? u8(g) : gmoRestartTaker(g);
    run.restartActor2 = 255;
    run.netReplay = 1;
    run.countdownActive = 0;
    gmoSituationHookC();
    gmoRestartStart(code);
    gmoSituationHookD();
    mchResetForKickoff();
    gmoResultCommit();
    mssPostMatchSummary();
    gmoSituationHookE();
    gmoRestartFinish(code);
    for (u32 id = 1; id <= 22; ++id)
        if (MatchActor* a = mchActor(id)) {
            a->pos[0] = a->homeX;
            a->pos[2] = a->homeZ;
        }
    balRecordTouch(0);
    gReq.requestMask &= ~u32(MSIT_RESTART);
    urecGatherSnapshot();
    gActive = 0;
    logf("situation: period %u, restart kind %u for side %u", u32(period), u32(gReq.restartKind),
         u32(gReq.restartSide));
}

}  // namespace

void msitSetHooks(const MsitHooks& hooks) { gHooks = hooks; }
MsitRequest* msitRequest() { return &gReq; }
int msitIdle() { return gReq.requestMask == 0 ? 1 : 0; }
int msitRequestBit(int bit) { return bit >= 0 && bit < 8 ? int(gReq.requestMask & (1u << bit) & 0xffu) : 0; }
void msitSetRequestBit(int bit, int on) {
    if (bit < 0 || bit >= 32) return;
    gReq.requestMask = on ? gReq.requestMask | 1u << bit : gReq.requestMask & ~(1u << bit);
}
u8 msitStepNumber() { return gStep; }
int msitActive() { return gActive; }
void msitSetBackdrop(SpriteList* list) { gBackdrop = list; }
SpriteList* msitBackdrop() { return gBackdrop; }

void msitResetForTest() {
    gReq = {};
    gStep = 0;
    gFrames = 0;
    gActive = 0;
    gBackdrop = nullptr;
}

s32 msitRestartCode(u32 kind) {
    static constexpr s32 kCodes[6] = {4, 3, 2, 5, 1, 0};
    return kind < 6 ? kCodes[kind] : 0;
}

int msitApplySituation(const u8* p, u32 size) {
    // The state and the log carry their own sizes; the loaders refuse what
    // does not fit, and the step counter must follow them.
    if (!p || size < kMsitFileHeader + 4) {
        logf("situation: the stored match data is %u bytes; not used", size);
        return 0;
    }
    const u8* end = p + size;
    // what the match holds now, put back when the log part is refused
    std::vector<u8> state(mssStateSize()), log(mssLogBlockSize());
    const bool kept = mssSaveState(state.data()) && mssSaveLogBlock(log.data());
    const u8* q = mssLoadState(p + kMsitFileHeader, size - kMsitFileHeader);
    if (!q) {
        logf("situation: the stored statistics do not fit in %u bytes; not used", size);
        return 0;
    }
    const u8* r = mssLoadLogBlock(q, u32(end - q));
    if (!r || end - r < 4) {
        if (kept) {
            mssLoadState(state.data(), u32(state.size()));
            mssLoadLogBlock(log.data(), u32(log.size()));
        }
        logf("situation: the stored log block or step counter does not fit in %u bytes; not used", size);
        return 0;
    }
    mchSetStepCount(rdU32(r));
    return 1;
}

void msitOnSituationLoaded(const FileLoadResult* result) {
    if (!result || !result->data) return;
    msitApplySituation(mem::ptr<const u8>(result->data), result->size);
    memFree(mem::ptr<void>(result->data));
}

void msitStep() {
    if (gReq.requestMask == 0 || mchIsPauseEnabled() == 0) return;
    for (;;) {
        switch (gStep) {
        case 0:
            applyAtOnce();
            if (gReq.requestMask == 0) return;
            gActive = 1;
            gStep = 1;
            break;
        case 1:
            if (gFrames < kWaitFrames) {
                ++gFrames;
                return;
            }
            gFrames = 0;
            gStep = 2;
            break;
        case 2:
            if (gHooks.fadeInDone && !gHooks.fadeInDone()) return;
            gStep = 3;
            break;
        case 3:
            if (gHooks.transition && !gHooks.transition(1, 255)) return;
            gStep = 4;
            break;
        case 4:
            fileLoadFlags(FileId(gReq.situationFile), msitOnSituationLoaded, nullptr, 0, FILE_LOAD_UNCHANGED);
            gStep = 5;
            break;
        case 5:
            if (!fileAllDone()) return;
            gStep = 6;
            break;
        default:
            rebuild();
            gStep = 0;
            return;
        }
    }
}
