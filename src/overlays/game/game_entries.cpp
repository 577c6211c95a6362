#include "overlays/game/game_entries.h"

#include "overlays/game/game_answers.h"
#include "overlays/game/game_presentation.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The commentary takes the newest entry once a frame, so the history gains one
// entry a frame at most: the ones posted after it in the same frame (a shot's
// kick, its shot entry, its attempt) wait here and come in the frames after.
constexpr u32 kQueued = 8;
constexpr u32 kSpellSeconds = 10;   // of keeping the ball before the side's player flag is up

struct Entries {
    u32 serial = 0;
    u32 lastType = 0;        // of the newest entry this module posted
    u8 setKick = 0;          // the next kick is a restart's
    u8 postedThisFrame = 0;
    u8 queued = 0;
    u8 queue[kQueued][64] = {};
    u8 kickTeam = 255;       // of the kick the ball is from, 255 none since a control
    u8 spellTeam = 255;      // the team keeping the ball now, 255 none
    u8 spellSide = 0;        // and its side
    u32 spellFrom = 0;       // the step its spell began
};
Entries gE;

// The oldest waiting entry becomes the history's newest.
void popQueued() {
    GmoPresentationState* p = gmoPresentationState();
    std::memmove(p->history[1], p->history[0], (kGmoHistoryEntries - 1) * 64);
    std::memcpy(p->history[0], gE.queue[0], 64);
    std::memmove(gE.queue[0], gE.queue[1], (kQueued - 1) * 64);
    --gE.queued;
}

void put32(u8* e, u32 at, u32 v) { std::memcpy(e + at, &v, 4); }
void putF(u8* e, u32 at, f32 v) { std::memcpy(e + at, &v, 4); }
void put16(u8* e, u32 at, u16 v) { std::memcpy(e + at, &v, 2); }

u8 idOf(const MatchActor* a) { return a ? a->id : 255; }

}  // namespace

u8* gmoHistoryPush(u32 type, u8 actor) {
    u8* slot;
    if (!gE.postedThisFrame && !gE.queued) {
        GmoPresentationState* p = gmoPresentationState();
        std::memmove(p->history[1], p->history[0], (kGmoHistoryEntries - 1) * 64);
        slot = p->history[0];
        gE.postedThisFrame = 1;
    } else {
        // a full queue gives up its oldest entry to the history at once
        if (gE.queued == kQueued) popQueued();
        slot = gE.queue[gE.queued++];
    }
    std::memset(slot, 0, 64);
    u8* e = slot + 4;
    put32(e, 0, type);
    e[4] = actor;
    put32(e, 24, ++gE.serial);
    gE.lastType = type;
    return e;
}

void gmoPostKick(const MatchActor* k, const MatchActor* target, u8 kickType, f32 tx, f32 tz, bool quick,
                 bool lifted) {
    if (!k) return;
    u8* e = gmoHistoryPush(1, k->id);
    gE.kickTeam = k->team;
    e[5] = quick ? 16 : 0;
    e[6] = lifted ? 1 : 0;
    putF(e, 12, k->pos[0]);
    putF(e, 20, k->pos[2]);
    put32(e, 28, 1);   // played from a controlled ball
    e[32] = idOf(target);
    e[33] = kickType;
    // The angle in the kicker's attack frame: 0 straight at the goal he attacks.
    const f32 sf = f32(k->sideFactor);
    const u16 toGoal = gmoActorAngleToPoint(k, 13465.0f * sf, 0.0f);
    put16(e, 38, u16(gmoActorAngleToPoint(k, tx, tz) - toGoal));
    const f32 dx = tx - k->pos[0], dz = tz - k->pos[2];
    put32(e, 40, u32(std::min(dx * dx + dz * dz, 4.0e9f)));
    e[44] = gE.setKick ? 3 : 1;
    gE.setKick = 0;
}

void gmoPostControl(const MatchActor* by, bool aerial) {
    if (!by) return;
    // A ball the other side kicked is won from it: a take-over, cut out.
    const u8 kicked = gE.kickTeam;
    gE.kickTeam = 255;
    if (kicked < 2 && by->team < 2 && by->team != kicked) {
        gmoPostTakeOver(by, 2);
        return;
    }
    // A second control in a row adds nothing the commentary would take.
    if (gE.lastType == 4 && !aerial) return;
    u8* e = gmoHistoryPush(aerial ? 5 : 4, by->id);
    putF(e, 12, by->pos[0]);
    putF(e, 20, by->pos[2]);
    e[32] = 255;
}

void gmoPostTakeOver(const MatchActor* w, u8 how) {
    if (!w) return;
    gE.setKick = 0;   // the restart's kick never came: the next kick is open play's
    gE.kickTeam = 255;
    u8* e = gmoHistoryPush(10, w->id);
    putF(e, 12, w->pos[0]);
    putF(e, 20, w->pos[2]);
    e[32] = how;
    e[33] = 2;   // on his feet with the ball
}

void gmoPostRestart(const MatchActor* taker, bool kickoff) {
    gE.setKick = 1;
    gE.kickTeam = 255;
    if (!kickoff || gmoStagingHoldsEntry(idOf(taker))) return;
    u8* e = gmoHistoryPush(12, idOf(taker));
    e[32] = 255;
}

void gmoPostShot(const MatchActor* k, f32 tx, f32 tz) {
    if (!k) return;
    u8* e = gmoHistoryPush(2, k->id);
    putF(e, 12, k->pos[0]);
    putF(e, 20, k->pos[2]);
    put32(e, 28, 1);
    e[32] = 255;
    const f32 dx = tx - k->pos[0], dz = tz - k->pos[2];
    put32(e, 36, u32(std::min(dx * dx + dz * dz, 4.0e9f)));
}

void gmoPostDeadBall(u8 last) {
    if (gE.lastType != 1) return;   // only a kick's outcome
    u8* e = gmoHistoryPush(13, last);
    e[32] = 255;
}

void gmoEntriesFrame() {
    gE.postedThisFrame = 0;
    if (!gE.queued) return;
    popQueued();
    gE.postedThisFrame = 1;
}

void gmoEntriesReset() {
    // The serial runs on across matches: a new match's entries are new.
    const u32 serial = gE.serial;
    gE = Entries{};
    gE.serial = serial;
}

void gmoMarkCarrierStep() {
    if (gmoFollowsHost()) return;   // the host's packets carry the marked actor
    MatchRunState* r = mchRun();
    const u8 h = r->ballHolder == 255 ? 0 : r->ballHolder;
    const MatchActor* a = h ? mchActor(h) : nullptr;
    if (a && a->team < 2 && a->team != gE.spellTeam) {
        gE.spellTeam = a->team;
        gE.spellFrom = r->stepCount;
    }
    if (a && a->team < 2) gE.spellSide = a->side;
    // while a restart's kick is to come, its taker stays marked for the restart's camera
    if (gmoFlowGet(0) != 4 || gE.setKick) return;
    r->markedActor = h;
}

namespace {

bool opponents(const MatchActor* a, const MatchActor* o) {
    return o != a && o->team < 2 && o->team != a->team && o->controller && o->controller->active;
}

}  // namespace

s32 gmoBodyMetric(u8 actor) {
    const MatchActor* a = mchActor(actor);
    f32 best = 4.0e9f;
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* o = mchActor(id);
        if (!opponents(a, o)) continue;
        const f32 dx = o->pos[0] - a->pos[0], dz = o->pos[2] - a->pos[2];
        best = std::min(best, dx * dx + dz * dz);
    }
    return s32(std::min(best, 2.0e9f));
}

s32 gmoBodyQueryE(const MatchActor* a) {
    if (!a || a->team > 1) return 0;
    // no opponent within 1280 in the eighth of a turn ahead of him toward the goal he attacks
    const u16 ahead = gmoActorAngleToPoint(a, 13465.0f * f32(a->sideFactor), 0.0f);
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* o = mchActor(id);
        if (!opponents(a, o)) continue;
        const f32 dx = o->pos[0] - a->pos[0], dz = o->pos[2] - a->pos[2];
        if (dx * dx + dz * dz > 1638400.0f) continue;
        const s16 off = s16(u16(gmoActorAngleToPoint(a, o->pos[0], o->pos[2]) - ahead));
        if (std::abs(s32(off)) < 4096) return 0;
    }
    return 1;
}

int gmoSpellFlag(u32 sideSlot) {
    // a side that has kept the ball for some seconds
    if (!gmoRecords() || gE.spellTeam > 1 || gmoFlowGet(0) != 4) return 0;
    const u32 rate = gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30;
    return gE.spellSide == sideSlot && mchRun()->stepCount - gE.spellFrom >= kSpellSeconds * rate ? 1 : 0;
}
