#include "overlays/game/game_entries.h"

#include "overlays/game/game_presentation.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_crowd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct Entries {
    u32 serial;
    u32 lastType;       // of the newest entry this module posted
    u8 setKick;         // the next kick is a restart's
};
Entries gE{};

void put32(u8* e, u32 at, u32 v) { std::memcpy(e + at, &v, 4); }
void putF(u8* e, u32 at, f32 v) { std::memcpy(e + at, &v, 4); }
void put16(u8* e, u32 at, u16 v) { std::memcpy(e + at, &v, 2); }

u8 idOf(const MatchActor* a) { return a ? a->id : 255; }

}  // namespace

u8* gmoHistoryPush(u32 type, u8 actor) {
    GmoPresentationState* p = gmoPresentationState();
    std::memmove(p->history[1], p->history[0], (kGmoHistoryEntries - 1) * 64);
    std::memset(p->history[0], 0, 64);
    u8* e = p->history[0] + 4;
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
    // A second control in a row adds nothing the commentary would take.
    if (gE.lastType == 4 && !aerial) return;
    u8* e = gmoHistoryPush(aerial ? 5 : 4, by->id);
    putF(e, 12, by->pos[0]);
    putF(e, 20, by->pos[2]);
    e[32] = 255;
}

void gmoPostTakeOver(const MatchActor* w) {
    if (!w) return;
    gE.setKick = 0;   // the restart's kick never came: the next kick is open play's
    u8* e = gmoHistoryPush(10, w->id);
    putF(e, 12, w->pos[0]);
    putF(e, 20, w->pos[2]);
    e[32] = 1;   // won in a challenge
    e[33] = 2;   // on his feet with the ball
}

void gmoPostRestart(const MatchActor* taker, bool kickoff) {
    gE.setKick = 1;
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

void gmoEntriesReset() {
    // The serial runs on across matches: a new match's entries are new.
    const u32 serial = gE.serial;
    gE = Entries{};
    gE.serial = serial;
}
