// The match engine's chance, geometry, clock and event log.
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_entries.h"
#include "overlays/game/game_net.h"
#include "overlays/game/game_stats.h"
#include "net/match_sync_events.h"

#include "console/codemap.h"
#include "console/log.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr f32 kPi = 3.14159265358979f;
// Minutes. Period 4 has no play of its own here: its entry is the end of period 3, so the start of
// the next period can be read for periods 0 to 3.
constexpr u8 kPeriodStarts[5] = {0, 45, 90, 105, 120};

// One entry for each u16 angle, 65536 to the full turn, so an angle indexes it without a range
// check. The first call fills it.
const f32* cosTable() {
    static f32 table[65536];
    static bool made = false;
    if (!made) {
        for (u32 i = 0; i < 65536; ++i) table[i] = f32(std::cos(f64(i) * 2.0 * 3.14159265358979323846 / 65536.0));
        made = true;
    }
    return table;
}

MatchRunState* run() { return mchRun(); }
bool followsHost() { return gmoFollowsHost() != 0; }

}  // namespace

// ---- chance

s32 gmoRandomOffset(s32 n) { return n > 0 ? s32(gmoRandom(u32(n))) - n / 2 : 0; }

// Copies the values, so the caller's array may go afterwards. Those past kGmoScript are left out,
// and reading starts again from the first.
void gmoRandomScript(const u32* values, u32 count) {
    GmoEngine* e = gmoEngine("gmoRandomScript");
    if (!e) return;
    e->scriptCount = std::min(count, kGmoScript);
    e->scriptPos = 0;
    for (u32 i = 0; i < e->scriptCount; ++i) e->script[i] = values[i];
}

// ---- geometry

s32 gmoPolarX(u16 angle, s32 len) { return s32(f32(len) * cosTable()[angle]); }
// The sine, read from the cosine table a quarter turn back. The u16 cast wraps angles below 16384:
// angle 0 reads entry 49152, which is about 0.
s32 gmoPolarZ(u16 angle, s32 len) { return s32(f32(len) * cosTable()[u16(angle - 16384)]); }

u16 gmoAngleApproach(u16 from, u16 to, s32 step) {
    // The s16 cast picks the shorter way round, across zero too: from 65000 to 500 gives 1036, so
    // a step of 100 leads to 65100. Exactly half a turn comes out negative and turns downwards.
    const s32 diff = s16(u16(to - from));
    if (step < 0) step = 0;
    if (std::abs(diff) <= step) return to;
    return u16(from + (diff > 0 ? step : -step));
}

u16 gmoAngleApproachB(u16 from, u16 to, s32 step) { return gmoAngleApproach(from, to, step); }

u32 gmoAngleDiff(u16 a, u16 b) { return u32(std::abs(s32(s16(u16(a - b))))); }
u32 gmoAngleDiffCoarse(u16 a, u16 b) { return gmoAngleDiff(a, b) >> 8; }
u16 gmoAngleSpread(u16 a, s32 r) { return u16(a + gmoRandomOffset(r)); }

u16 gmoAngleOf(f32 dx, f32 dz) {
    if (dx == 0.0f && dz == 0.0f) return 0;
    // Angle 0 points along +x and 16384 along +z. The cast goes through s32 so that negative
    // results wrap: -16384 becomes 49152.
    return u16(s32(std::atan2(dz, dx) * (32768.0f / kPi)));
}

u16 gmoAngleToPoint(const BallState* b, f32 x, f32 z) { return gmoAngleOf(x - b->x, z - b->z); }
u16 gmoActorAngleToPoint(const MatchActor* a, f32 x, f32 z) { return gmoAngleOf(x - a->pos[0], z - a->pos[2]); }
u16 gmoAngleBetween(const BallState*, f32 x1, f32 z1, f32 x2, f32 z2) { return gmoAngleOf(x2 - x1, z2 - z1); }

u32 gmoDistSqToPoint(const BallState* b, s32 x, s32 z) {
    // Coordinates lose their fractions first. The squares need 64 bits, and the result stops at
    // the largest u32 instead of wrapping.
    const s64 dx = s64(s32(b->x)) - x, dz = s64(s32(b->z)) - z;
    const u64 d = u64(dx * dx + dz * dz);
    return d > 0xffffffffu ? 0xffffffffu : u32(d);
}

// ---- clock

u32 gmoStepsPerMinute(u32) {
    GmoEngine* e = gmoEngine("gmoStepsPerMinute");
    return e ? e->stepsPerMinute : 0;
}

u32 gmoPeriodStart(u32 period) { return kPeriodStarts[period < 4 ? period : 4]; }
u32 gmoSegmentStart(u32 segment) { return 15 * segment; }

u32 gmoPeriodLength(u32 period) { return period < 2 ? 45 : 15; }

u32 gmoMatchClock(u32 period, u32 stepsLeft) {
    // Without an engine the steps per minute are 0; at least 1 keeps the divisions by it valid.
    const u32 spm = std::max(gmoStepsPerMinute(period), 1u);
    const u32 total = gmoPeriodLength(period) * spm;
    // Steps, not minutes. At 60 steps a minute, period 1 with 2400 left gives 2700 + 300 = 3000,
    // minute 50. More steps left than the period holds counts as its start.
    return gmoPeriodStart(period) * spm + (stepsLeft < total ? total - stepsLeft : 0);
}

u8 gmoCurrentTimeCode() {
    const MatchRunState* r = run();
    const u32 p = r->period < 4 ? r->period : 3;
    const u32 spm = std::max(gmoStepsPerMinute(p), 1u);
    // The high bit marks time past the period's end: period 0 gives 0x80 | 45, which stays
    // distinct from minute 45 of period 1.
    if (r->periodStepsLeft == 0 && r->regularTimeOver) return u8(0x80 | (gmoPeriodStart(p) + gmoPeriodLength(p)));
    const u32 total = gmoPeriodLength(p) * spm;
    const u32 left = std::min(r->periodStepsLeft, total);
    // Capped at the period's last minute, so period 0 stops at 44 until the high bit takes over.
    const u32 m = gmoPeriodStart(p) + std::min((total - left) / spm, gmoPeriodLength(p) - 1);
    return u8(m & 127);
}

u32 gmoPeriodOfTime(u8 tb) {
    const u32 m = tb & 127u;
    // A marked minute belongs to the period it ends, an unmarked one to the period it starts: 90
    // is period 1 with the bit and period 2 without.
    if (tb & 128u) {
        for (u32 p = 0; p < 4; ++p)
            if (m <= gmoPeriodStart(p) + gmoPeriodLength(p)) return p;
        return 3;
    }
    for (u32 p = 0; p < 3; ++p)
        if (m < gmoPeriodStart(p + 1)) return p;
    return 3;
}

void gmoAddedTimeBegin() { gmoEngine("gmoAddedTimeBegin"); }

static void logAddedTime(s32 minutes, u32 period) {
    logf("game: %d minutes of added time in period %u", minutes, period);
}

void gmoAddedTimeShow(s32 minutes) {
    if (!gmoEngine("gmoAddedTimeShow")) return;
    logAddedTime(minutes, run()->period);
    nsyHostAddedTime(run()->period, minutes);
}

void gmoFollowAddedTime(u8 period, s32 minutes) {
    // Only a follower takes this; the period comes from the caller, not from its own run state.
    if (!gmoEngine("gmoFollowAddedTime") || !followsHost()) return;
    run()->addedAnnounced = 1;
    logAddedTime(minutes, period);
}

// ---- event log

// Set while the host's event is logged; events that its handlers log are a
// follower's own.
static bool gHostEvent = false;

u32 gmoLogHostEvent(u8 kind, u8 actor, const u8* rest14) {
    gHostEvent = true;
    return gmoLogEvent(kind, actor, rest14);
}

u32 gmoLogEvent(u8 kind, u8 actor, const u8* rest14) {
    const bool host = gHostEvent;
    // Cleared before any return or handler, so the mark covers exactly one event and a handler's
    // own gmoLogEvent call is not taken for the host's.
    gHostEvent = false;
    GmoEngine* e = gmoEngine("gmoLogEvent");
    if (!e) return 0xffffffffu;
    // A follower's record of the match is the host's: its own would count twice.
    if (!host && followsHost()) return 0xffffffffu;
    if (e->eventCount >= kGmoEventCapacity) {
        if (!e->logFull) {
            e->logFull = 1;
            logf("game: event log full at %u events; later events are not logged", e->eventCount);
        }
        return 0xffffffffu;
    }
    // The slot is claimed before the handlers run, so an event logged from inside one gets the
    // next index and cannot overwrite this one.
    const u32 i = e->eventCount++;
    GmoEvent& ev = e->events[i];
    ev.kind = kind;
    ev.actor = actor;
    if (rest14) std::memcpy(ev.data, rest14, sizeof ev.data);
    else std::memset(ev.data, 0, sizeof ev.data);
    // Handlers get the index, not the data, so the event must be complete by now. The statistics
    // follow after the last handler.
    for (u32 fn : e->loggedHandlers)
        if (fn) codemap::call<void, u32>(fn, i);
    gmoStatPostLogged(i);
    return i;
}

void gmoEvLoggedAdd(u32 fn) {
    if (GmoEngine* e = gmoEngine("gmoEvLoggedAdd"))
        for (u32& h : e->loggedHandlers)
            if (!h) {
                h = fn;
                return;
            }
}

void gmoNotifyAddA(u32 fn) {
    if (GmoEngine* e = gmoEngine("gmoNotifyAddA"))
        for (u32& h : e->minuteHandlers)
            if (!h) {
                h = fn;
                return;
            }
}
