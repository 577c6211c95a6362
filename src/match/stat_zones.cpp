// Pitch zones, moves and distances: the two zone maps per side that grow every
// third minute, the attacking-move test, path lengths, kind-15 runs, marked
// passes and the end of a possession.
#include "match/match_stats.h"

#include "console/codemap.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kNone = kMssNone;
constexpr u32 kZones = 48;
constexpr f32 kDeep = 6732.5f;

struct ZoneMaps {
    f32 influence[2][kZones];
    u8 wins[2][kZones];
    u32 handle;
};
static_assert(sizeof(ZoneMaps) == 484);

ZoneMaps gMaps{};
u8 gPathKey = 255;
// Scans hand their predicate nothing but an index, so side and test travel through this object. A
// test that itself called mssCountKind15Spans would replace them in mid-scan.
struct {
    u8 side;
    MssSpanTest test;
} gSpan{};
struct {
    u8 side;
    MssPointTest test;
} gMarked{};
std::vector<u32>* gCollect = nullptr;

// Bit 5 holds the side and the low five bits the slot: key 37 is side 1, slot 5. The no-actor
// value 255 would also give 1, so the predicates rule it out first.
u8 sideOf(u8 key) { return u8(key >> 5 & 1); }

struct Pt {
    f32 x, z;
};
Pt point(u32 e) {
    Pt p{0.0f, 0.0f};
    mssEventPoint(e, &p.x, &p.z);
    return p;
}

u32 classGPred(u32 i) { return gmoEvKindClassG(gmoEvKind(i)); }
u32 pathStartPred(u32 i) {
    const u8 k = gmoEvKind(i);
    return (k == 27 || k == 15) && gmoEvActor(i) == gPathKey;
}
u32 firstClassG(u32 from) { return gmoEvFindIf(from, gmoEvEnd(), codemap::resident(&classGPred)); }

u32 collectPred(u32 i) {
    const u32 v = mssTeamStat(29, i);
    if (v && gCollect) gCollect->push_back(i);
    return v;
}

// Hands the test the run's start x, end x and end z, flipped so that the side plays towards
// positive x.
u32 span15Pred(u32 i) {
    const u8 a = gmoEvActor(i);
    if (gmoEvKind(i) != 15 || a == 255 || sideOf(a) != gSpan.side || !gSpan.test) return 0;
    const u32 s = mssKind15SpanStart(i), e = mssKind15SpanEnd(i);
    if (s == kNone || e == kNone) return 0;
    const f32 sign = f32(mssAttackSign(i, gSpan.side));
    const Pt ps = point(s), pe = point(e);
    return gSpan.test(sign * ps.x, sign * pe.x, sign * pe.z) ? 1 : 0;
}

u32 marked11Pred(u32 i) {
    const u8 a = gmoEvActor(i);
    const u8* d = gmoEvData(i);
    if (!d || d[0] != 11 || a == 255 || sideOf(a) != gMarked.side || !gMarked.test) return 0;
    // Only the values 1 and 2 of bits 4 to 6 pass: 0x25 masks to 0x20 and counts, 0x35 masks to
    // 0x30 and does not.
    const u32 field = d[5] & 0x70u;
    if (field != 0x10 && field != 0x20) return 0;
    return gMarked.test(f32(mssAttackSign(i, gMarked.side)) * point(i).x) ? 1 : 0;
}

}  // namespace

// Full weight up to 504.9375, then falling with 1/d to zero at five times that distance. The
// pieces meet without a jump: 0.25 * (5 - 1) is 1 at the inner limit, and twice that distance
// gives 0.25 * (2.5 - 1) = 0.375.
f32 mssZoneWeight(f32 d) {
    if (d < 504.9375f) return 1.0f;
    if (d > 2524.6875f) return 0.0f;
    return 0.25000003f * (2524.6875f / d - 1.0f);
}

// The two sides get opposite signs and swap them from one period to the next: in period 1 side 1
// gets 1 and side 0 gets -1, in period 2 the reverse.
s32 mssAttackSign(u32 e, u32 side) { return (gmoPeriodOfTime(mssTimeByteOf(e)) + side) % 2 == 0 ? 1 : -1; }

// Follows the move from event i until it proves itself or the other side acts. Kind 10 succeeds at
// once. A class C event succeeds with outcome bits 1 or 2, with 3 only at positive x, or when it
// is the first event past kDeep in a move that began short of that line.
u32 mssMoveReachesAttack(u32 i) {
    if (i == kNone || !gmoEvKindClassH(gmoEvKind(i))) return 0;
    const u8 s = sideOf(gmoEvActor(i));
    const f32 sign = f32(mssAttackSign(i, s));
    const bool deep = sign * point(i).x < kDeep;
    bool reached = false;
    const u32 end = gmoEvEnd();
    for (u32 j = i; j < end;) {
        const u8 a = gmoEvActor(j), k = gmoEvKind(j);
        if (a != 255 && sideOf(a) != s) return 0;
        if (k == 10) return 1;
        const f32 x = sign * point(j).x;
        if (gmoEvKindClassC(k)) {
            const u32 o = gmoEvData(j)[5] & 3u;
            if (o == 1 || o == 2 || (o == 3 && x > 0.0f)) return 1;
        }
        if (deep && !reached) {
            reached = x > kDeep;
            if (reached && gmoEvKindClassC(k)) return 1;
        }
        const u32 p = gmoEvFindNext(j, 1), q = gmoEvFindNext(j, 2);
        if (q == kNone || q < p || p >= end) return 0;
        j = p;
    }
    return 0;
}

// Measures to the endless line through a and b, not to the segment: with a (0,0), b (10,0) and p
// (20,3) the result is 3. Equal ends leave no direction, so the distance to that point is used.
// The null result lies beyond the reach of mssZoneWeight.
f32 mssPointLineDistance(const f32* p, const f32* a, const f32* b) {
    if (!p || !a || !b) return 100000.0f;
    const f32 dx = b[0] - a[0], dz = b[1] - a[1];
    const f32 len = std::sqrt(dx * dx + dz * dz);
    if (len == 0.0f) {
        const f32 ex = b[0] - p[0], ez = b[1] - p[1];
        return std::sqrt(ex * ex + ez * ez);
    }
    return std::fabs(dx * (p[1] - a[1]) - dz * (p[0] - a[0])) / len;
}

// Rejects only when both ends lie beyond the same edge, so 1 means perhaps: with a 10 by 10
// rectangle at the origin, the segment (-5,8) to (8,25) passes outside a corner and still gives 1.
u32 mssSegmentMayTouchRect(const f32* r, const f32* a, const f32* b) {
    if (!r || !a || !b) return 0;
    if (a[0] < r[0] && b[0] < r[0]) return 0;
    if (a[1] < r[1] && b[1] < r[1]) return 0;
    if (a[0] > r[0] + r[2] && b[0] > r[0] + r[2]) return 0;
    if (a[1] > r[1] + r[3] && b[1] > r[1] + r[3]) return 0;
    return 1;
}

void mssBuildAttackZones(f32 out[48], u32 from, u32 to, u32 side) {
    if (!out) return;
    std::memset(out, 0, kZones * sizeof(f32));
    const u32 end = gmoEvEnd();
    u32 i = from;
    while (i != kNone && i < to && i < end) {
        if (gmoEvKindClassA(gmoEvKind(i)) || !mssMoveReachesAttack(i)) {
            i = gmoEvNext(i);
            continue;
        }
        const u8 s = sideOf(gmoEvActor(i));
        // Looks for the end of the move: a class B event, or an event of the other side that is
        // neither class A nor class E. The bound is the end of the list rather than "to", so a
        // move begun inside the range is followed past it.
        u32 j = gmoEvNext(i);
        while (j != kNone && j < end) {
            const u8 k = gmoEvKind(j);
            if (gmoEvKindClassE(k)) {
                j = gmoEvNext(j);
                continue;
            }
            if (gmoEvKindClassB(k) || (!gmoEvKindClassA(k) && sideOf(gmoEvActor(j)) != s)) break;
            j = gmoEvNext(j);
        }
        if (j == kNone) j = end;
        if (s != side) {
            i = j;
            continue;
        }
        for (;;) {
            const u32 n = gmoEvFindNext(i, 1);
            if (n == kNone || n >= j) {
                i = gmoEvNext(i);
                break;
            }
            const f32 sign = f32(mssAttackSign(i, side));
            const Pt pa = point(i), pb = point(n);
            const f32 A[2] = {sign * pa.x, sign * pa.z}, B[2] = {sign * pb.x, sign * pb.z};
            for (u32 c = 0; c < 8; ++c)
                for (u32 r = 0; r < 6; ++r) {
                    f32 rect[4];
                    gmoZoneRect(c, r, rect);
                    const f32 C[2] = {rect[0] + rect[2] / 2.0f, rect[1] + rect[3] / 2.0f};
                    // The rectangle test confines the endless line of mssPointLineDistance to
                    // zones near the step itself; without it, zones far beyond either end would
                    // gain weight.
                    if (mssSegmentMayTouchRect(rect, A, B)) out[c * 6 + r] += mssZoneWeight(mssPointLineDistance(C, A, B));
                }
            i = n;
        }
    }
}

// The n-th side change of a scan found by a scan of its own from the start of
// the range is the n-th of one scan: the predicate's state runs the same way.
void mssBuildTurnoverZones(s32 out[48], u32 from, u32 to, u32 side, u32 slot) {
    if (!out) return;
    StatFilterState* f = mssFilter();
    f->team = u8(side);
    f->period = 0;
    f->lastActor = 255;
    std::vector<u32> found;
    gCollect = &found;
    gmoEvCountIn(from, to, codemap::resident(&collectPred));
    // The pointer refers to a local vector, so it must not outlive this call.
    gCollect = nullptr;
    const u8 key = slot == 255 ? 255 : u8(side << 5 | (slot & 31));
    std::memset(out, 0, kZones * sizeof(s32));
    for (u32 e : found) {
        if ((key != 255 && gmoEvActor(e) != key) || gmoEvKindClassF(gmoEvKind(e))) continue;
        const f32 sign = f32(mssAttackSign(e, side));
        const Pt p = point(e);
        s32& z = out[gmoZoneColumn(sign * p.x) * 6 + gmoZoneRow(sign * p.z)];
        if (z < 254) ++z;
    }
}

void mssZoneMapsUpdate(u32, const u8* record) {
    if (!record) return;
    const u8 t = record[0];
    // A zero byte clears the maps and goes on, since 0 is divisible by 3; the zeroed handle then
    // gives the start of the range. Otherwise the low seven bits decide: 0x86 gives 6 and updates,
    // 4 does nothing.
    if (t == 0) std::memset(&gMaps, 0, sizeof gMaps);
    if ((t & 0x7f) % 3 != 0) return;
    const u32 from = gmoEvIndexOfHandle(gMaps.handle), to = gmoEvEnd();
    for (u32 side = 0; side < 2; ++side) {
        f32 tmp[kZones];
        s32 tmp2[kZones];
        mssBuildAttackZones(tmp, from, to, side);
        mssBuildTurnoverZones(tmp2, from, to, side, 255);
        for (u32 z = 0; z < kZones; ++z) {
            gMaps.influence[side][z] += tmp[z];
            const s32 w = gMaps.wins[side][z] + tmp2[z];
            gMaps.wins[side][z] = u8(w > 255 ? 255 : w);
        }
    }
    // The next update starts from here, so events already added are not added again.
    gMaps.handle = gmoEvHandleOf(to);
}

// Cleared, then the whole match added once.
void mssRefreshZoneMaps() {
    const u8 zero[8] = {};
    mssZoneMapsUpdate(0, zero);
}

void mssGetZoneInfluence(s32 out[48], u32 side) {
    if (!out) return;
    for (u32 z = 0; z < kZones; ++z) out[z] = s32(gMaps.influence[side & 1][z]);
}

void mssGetZoneCounts(s32 out[48], u32 side) {
    if (!out) return;
    for (u32 z = 0; z < kZones; ++z) out[z] = gMaps.wins[side & 1][z];
}

// Adds the straight steps between the player's successive events. Another player's event or a
// class G event breaks the chain, and the search for a new kind 27 or 15 start resumes from there,
// so the gap adds nothing. Reaching "to" returns the sum so far; a raw sum of 2560 gives 10.
f32 mssPlayerPathLength(u32 from, u32 to, u8 key) {
    if (from == kNone || to == kNone || key == 255) return 0.0f;
    gPathKey = key;
    const u32 start = codemap::resident(&pathStartPred);
    f32 sum = 0.0f;
    u32 i = from;
    for (;;) {
        i = gmoEvFindIf(i, to, start);
        if (i == kNone) break;
        Pt prev = point(i);
        bool restart = false;
        while (!restart) {
            const u32 lim = firstClassG(i);
            i = gmoEvFindNextIn(i, 3);
            if (i == kNone || i >= to) return sum / 256.0f;
            if (i >= lim || gmoEvActor(i) != key) {
                restart = true;
                continue;
            }
            const Pt p = point(i);
            const f32 dx = p.x - prev.x, dz = p.z - prev.z;
            sum += std::sqrt(dx * dx + dz * dz);
            prev = p;
        }
    }
    return sum / 256.0f;
}

u32 mssKind15SpanStart(u32 i) {
    if (i == kNone || gmoEvKind(i) != 15) return kNone;
    const u8 a = gmoEvActor(i);
    u32 result = i;
    for (u32 cur = i; cur != kNone && gmoEvActor(cur) == a;) {
        result = cur;
        if (cur == gmoEvBegin()) break;
        cur = gmoEvFindPrevIn(cur, 1);
    }
    return result;
}

// Walks on while the actor stays the same and the limit is not reached. A class J event of another
// kind ends the run and is itself the result, before its actor or the limit is looked at.
u32 mssKind15SpanEnd(u32 i) {
    if (i == kNone || gmoEvKind(i) != 15) return kNone;
    const u32 lim = gmoEvFindNext(i, 2);
    const u8 a = gmoEvActor(i);
    u32 result = i;
    for (u32 cur = i; cur < lim && gmoEvActor(cur) == a;) {
        result = cur;
        cur = gmoEvFindNextIn(cur, 5);
        if (cur == kNone) return result;
        if (gmoEvKindClassJ(gmoEvKind(cur)) && gmoEvKind(cur) != 15) return cur;
    }
    return result;
}

u32 mssCountKind15Spans(u32 fromMark, u32 toMark, u32 side, MssSpanTest test) {
    gSpan = {u8(side), test};
    return gmoEvCountIn(gmoEvIndexOfMark(fromMark), gmoEvIndexOfMark(toMark), codemap::resident(&span15Pred));
}

u32 mssCountKind11Marked(u32 fromMark, u32 toMark, u32 side, MssPointTest test) {
    gMarked = {u8(side), test};
    return gmoEvCountIn(gmoEvIndexOfMark(fromMark), gmoEvIndexOfMark(toMark), codemap::resident(&marked11Pred));
}

// The possession belongs to the side of the next event with an actor, not to that of i. At the
// other side's first event, the actor event after it decides: none gives the last event, one at or
// past the next class G event gives that class G event, and otherwise the result is the event just
// before the change.
u32 mssPossessionEnd(u32 i) {
    const u32 last = gmoEvLast();
    if (i == kNone || i == last) return kNone;
    const u32 j0 = gmoEvNextOfActor(i);
    if (j0 == kNone) return kNone;
    const u8 s = sideOf(gmoEvActor(j0));
    const u32 lim = firstClassG(i);
    u32 prev = i;
    for (u32 k = j0; k != kNone && k < gmoEvEnd(); k = gmoEvNext(k)) {
        const u8 a = gmoEvActor(k);
        if (a != 255 && sideOf(a) != s) {
            const u32 m = gmoEvNextOfActor(k);
            if (m == kNone) return last;
            if (m >= lim) return lim;
            return prev;
        }
        prev = k;
    }
    return last;
}
