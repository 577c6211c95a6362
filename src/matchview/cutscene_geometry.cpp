// The cut-scene director's geometry: the shot selection with its situation and
// framing caches, the two bit-mask tests, distance and zoom choices, the
// orderings of the fixed camera positions and the priority machinery.
#include "matchview/cutscene.h"

#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/stat_query.h"
#include "overlays/game/game.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Answers the director's questions about where things are: what situation a subject is in, how a
// fixed camera position would frame it, which distance or zoom to use and which subject ranks
// highest. An EvsShotSelection carries the subject, target and position together with two lazily
// filled caches; the mask tests and the distance and zoom choices refresh these before reading
// them. The ordering functions rank all fixed positions by one key each. The priority functions
// work on plain byte arrays: rules adjust the values, a sort builds the order, and a
// weighted-by-rank pick draws from its top.
constexpr f32 kEndLine = 13465.0f, kTouchLine = 8729.0f;

u32 rnd(u32 n) { return gmoRandom(n); }
u16 dirBetween(f32 x1, f32 z1, f32 x2, f32 z2) { return gmoAngleBetween(nullptr, x1, z1, x2, z2); }
u16 adiff(u16 a, u16 b) { return u16(gmoAngleDiff(a, b)); }

// An id past the table yields the origin, so callers get a usable point without checking first.
V4 subjectPos(u8 id) {
    V4 p = v4(0, 0, 0, 1);
    if (id < kSubjectCount) mcmSubjectPos(&p, id);
    p.w = 1.0f;
    return p;
}
V4 positionPoint(u32 position, u8 subject) {
    V4 p = v4(0, 0, 0, 1);
    mcmFixedCameraPos(&p, position, subject);
    p.w = 1.0f;
    return p;
}
// A position past the table, including none, counts as not high.
bool positionHigh(u8 position) {
    const FixedCameraEntry* e = position < kFixedCount ? mcmFixedCameraEntry(position) : nullptr;
    return e && (e->classBits & 0x20);
}

// Stable insertion sort of the 43 positions by a 16-bit key, smallest first.
template <typename Key>
void orderPositions(u32* list, Key key) {
    // Keys are compared as unsigned 16-bit values; the strict comparison below keeps equal keys in
    // position order. Keys 5, 3, 5 give the list 1, 0, 2. The list needs room for kFixedCount
    // entries.
    u16 keys[kFixedCount];
    for (u32 p = 0; p < kFixedCount; ++p) {
        const u16 k = key(p);
        u32 i = p;
        while (i > 0 && keys[i - 1] > k) {
            keys[i] = keys[i - 1];
            list[i] = list[i - 1];
            --i;
        }
        keys[i] = k;
        list[i] = p;
    }
}

}  // namespace

// ---- the selection and its caches

void evsShotReset(EvsShotSelection* s) {
    // Drops both caches: bit 1 covers the situation values, bit 2 the framing values.
    s->flags = 0;
    s->distance = 0.0f;
    s->cameraDistance = mcmGetFramingRequest();
    s->position = kEvsNoPosition;
}

void evsShotSetId(EvsShotSelection* s, int which, u8 id) {
    u8& f = which == 0 ? s->subject : s->target;
    // Setting the same id again keeps the cached situation and saves the recomputation.
    if (f == id) return;
    f = id;
    s->flags &= u8(~1u);
}

void evsShotSetPosition(EvsShotSelection* s, u8 position) {
    if (position > kEvsNoPosition) position = kEvsNoPosition;   // past the table is none
    if (s->position == position) return;
    s->position = position;
    s->flags &= u8(~2u);
}

void evsUpdateSituation(EvsShotSelection* s) {
    // The values stay as first computed until the 1 bit is cleared, even if the subject moves
    // meanwhile.
    if (s->flags & 1) return;
    const u8 id = s->subject;
    const V4 p = subjectPos(id);
    const u16 facing = id < kSubjectCount ? mcmSubjectAngle(id) : 0;
    s->speed = id < kSubjectCount ? mcmSubjectSpeed(id) : 0.0f;
    s->attackParity = 0;
    s->rating = 0;
    // Ids below 23 have a match actor; other subjects keep parity and rating at 0.
    if (id < 23) {
        const MatchActor* a = mchActor(id);
        s->attackParity = u8((a->team + a->side) % 2);
        // Scales a three-bit grade to 0..100 in whole numbers: 5 gives 500 / 7 = 71, and 7 gives
        // 100.
        if (const MatchPlayer* m = mchPlayer(a->team, a->slot)) s->rating = u8((m->abilities.bytes[33] & 7) * 100 / 7);
    }
    const s32 x = s32(p.x), z = s32(p.z);
    // Distance to the nearer end line, counted the same inside and outside: x = 12000 gives 1465,
    // x = -14000 gives 535. The literals here must match kEndLine and kTouchLine, which serve the
    // directions below.
    s->endLineGap = u32(std::abs(13465 - std::abs(x)));
    s->touchLineGap = u32(std::abs(8729 - std::abs(z)));
    // Keeping z the same makes this the direction straight at the line on the subject's own half.
    s->endLineDir = dirBetween(f32(x), f32(z), x > 0 ? kEndLine : -kEndLine, f32(z));
    s->touchLineDir = dirBetween(f32(x), f32(z), f32(x), z > 0 ? kTouchLine : -kTouchLine);
    s->endLineFacing = adiff(facing, s->endLineDir);
    s->touchLineFacing = adiff(facing, s->touchLineDir);
    if (s->target >= kEvsNone || s->target == id) {
        // Stands for "far away": it is 20000 squared, so the distance test in evsTestSituation
        // fails for values up to 78, whose limit is 19968.
        s->targetDistanceSq = 4.0e8f;
    } else {
        const V4 t = subjectPos(s->target);
        const f32 dx = t.x - p.x, dy = t.y - p.y, dz = t.z - p.z;
        s->targetDistanceSq = dx * dx + dy * dy + dz * dz;
    }
    s->flags |= 1;
}

void evsUpdateFraming(EvsShotSelection* s) {
    // Without a position there is nothing to compute, and the framing fields keep their previous
    // contents.
    if ((s->flags & 2) || s->position >= kEvsNoPosition) return;
    const u8 id = s->subject;
    const V4 p = subjectPos(id);
    const V4 e = positionPoint(s->position, id);
    mcmViewBasis(&s->basis, p, e);
    s->positionDistance = s->basis.origin.w;
    const u16 facing = id < kSubjectCount ? mcmSubjectAngle(id) : 0;
    // Small when the subject faces the camera position, large when it shows its back.
    s->facingToPosition = adiff(facing, dirBetween(p.x, p.z, e.x, e.z));
    if (s->target < kEvsNone && s->target != id) {
        V4 v;
        mcmWorldToView(s->basis, &v, subjectPos(s->target));
        s->targetX = v.x;
        s->targetY = v.y;
        // At least 1, because the depth is a divisor just below and a target behind the viewpoint
        // could give zero or less.
        s->targetDepth = v.z < 1.0f ? 1.0f : v.z;
        s->targetW = v.w;
        // Brings the target's sideways and vertical offset to the subject's depth, then takes the
        // distance that the larger demand of the two axes needs. With a target at view offset 0, 0
        // both sums are 400, giving about 1611 and 2865, so 2865 is used; the result never falls
        // below 700.
        const f32 f = s->positionDistance / s->targetDepth;
        const f32 X = 400.0f + 0.5f * s->targetX * f, Y = 400.0f + 0.5f * s->targetY * f;
        s->neededDistance = std::fmax(std::fmax(std::fabs(X) * 1031.25f / 256.0f, std::fabs(Y) * 1031.25f / 144.0f), 700.0f);
    } else {
        // Without a separate target the needed distance is set so large that the last framing test
        // passes only for values of 30000 or more.
        s->targetX = s->targetY = 10000.0f;
        s->targetDepth = s->targetW = 1.0f;
        s->neededDistance = 30000.0f;
    }
    s->flags |= 2;
}

// Each mask bit selects the entry of the same index, and all selected entries must hold, so an
// empty mask passes and bits from 13 up have no effect.
int evsTestFraming(u32 mask, EvsShotSelection* s, f32 value) {
    evsUpdateSituation(s);
    evsUpdateFraming(s);
    const f32 d = s->positionDistance, c = s->cameraDistance;
    const u32 a = s->facingToPosition;
    const bool high = s->position < kEvsNoPosition && positionHigh(s->position);
    // The angle ranges overlap on purpose of the comparisons: 0x2000 passes entries 1 and 2.
    // Entries 7, 8 and 9 are the opposites of 4, 5 and 6, and a camera distance of 3000 passes
    // just those three opposites.
    const bool pass[13] = {
        !high && (d < 4096.0f || (d < 8192.0f && a < 0x2000)),
        a <= 0x3000,
        0x1001 <= a && a < 0x7000,
        a >= 0x5000,
        c <= 2000.0f,
        4000.0f < c && c <= 14000.0f,
        c > 14000.0f,
        c > 2000.0f,
        c <= 4000.0f || c > 14000.0f,
        c <= 14000.0f,
        high,
        !high,
        s->neededDistance <= value,
    };
    for (u32 b = 0; b < 13; ++b)
        if ((mask & (1u << b)) && !pass[b]) return 0;
    return 1;
}

// Works like evsTestFraming, with nine entries. The value has two meanings: for gaps and target
// distance it is in steps of 256 units, so 20 means 5120, while the last entry compares it
// directly with the 0..100 rating.
int evsTestSituation(u32 mask, EvsShotSelection* s, f32 value) {
    evsUpdateSituation(s);
    const bool moving = s->speed >= 3328.0f;
    const f32 lim = 256.0f * value;
    const f32 eg = f32(s->endLineGap), tg = f32(s->touchLineGap);
    // The third and fourth entries ask which line is nearer; with equal gaps below the limit both
    // pass.
    const bool pass[9] = {
        moving && s->endLineFacing < 0x2000 && s->endLineGap < 0x2000,
        moving && s->touchLineFacing < 0x2000 && s->touchLineGap < 0x2000,
        eg < lim && s->endLineGap <= s->touchLineGap,
        tg < lim && s->touchLineGap <= s->endLineGap,
        eg < lim && tg < lim,
        s->attackParity != 0,
        s->targetDistanceSq < lim * lim,
        moving,
        f32(s->rating) >= value,
    };
    for (u32 b = 0; b < 9; ++b)
        if ((mask & (1u << b)) && !pass[b]) return 0;
    return 1;
}

f32 evsChooseDistance(u32 kind, EvsShotSelection* s) {
    static constexpr f32 kTable[5] = {400.0f, 700.0f, 800.0f, 1000.0f, 2000.0f};
    evsUpdateSituation(s);
    evsUpdateFraming(s);
    // Keeps 40 to 79 percent of the part above 700, so 4000 becomes something between 2020 and
    // 3307 and the result stays above 700 for any larger input.
    const auto scaled = [](f32 d) { return 700.0f + (d - 700.0f) * f32(rnd(40) + 40) / 100.0f; };
    switch (kind) {
    case 2: {
        u32 i = rnd(5);
        // A draw equal to the current camera distance moves to the next entry, wrapping from 2000
        // to 400, so the distance really changes.
        if (kTable[i] == s->cameraDistance) i = (i + 1) % 5;
        return kTable[i];
    }
    case 3: return 4000.0f + 10000.0f * f32(rnd(100)) / 100.0f;
    case 4:
        // The limited value is written back to the cache, so later framing tests and kind 7 see it
        // until the framing is computed again.
        s->positionDistance = std::fmin(std::fmax(s->positionDistance, 4000.0f), 14000.0f);
        return scaled(s->positionDistance);
    case 5: return 18000.0f + 1000.0f * f32(rnd(100)) / 100.0f;
    case 6:
        s->positionDistance = std::fmin(std::fmax(s->positionDistance, 18000.0f), 19000.0f);
        return scaled(s->positionDistance);
    case 7: return s->positionDistance;
    case 8:
    case 9: return s->neededDistance;
    default: return kTable[rnd(5)];
    }
}

// Zoom moves run over a fixed second and a half (kind 2) or a second to three
// (kind 1), so that the director's ramp stays visible.
void evsChooseZoomMove(u32 kind, u32* moveKind, s32* moveDistance, f32* moveTime, EvsShotSelection* s) {
    evsUpdateSituation(s);
    evsUpdateFraming(s);
    // Kind 2 moves a fifth closer or farther at random: 1000 becomes 800 or 1200. Kinds other than
    // 1 and 2 leave all outputs untouched.
    if (kind == 2) {
        *moveKind = 1;
        *moveDistance = rnd(2) ? s32(4.0f * s->distance / 5.0f) : s32(6.0f * s->distance / 5.0f);
        *moveTime = 1.5f;
    } else if (kind == 1) {
        *moveKind = 0;
        *moveDistance = 0;
        // Steps down to the next shorter distance: 900 and 1000 go to 800, 1500 goes to 1000.
        // Outside 800 to 2000 there is no move, and moveTime is left unwritten.
        if (800.0f < s->distance && s->distance <= 1000.0f) *moveDistance = 800;
        else if (1000.0f < s->distance && s->distance <= 2000.0f) *moveDistance = 1000;
        if (*moveDistance != 0) {
            *moveKind = 1;
            *moveTime = f32(10 + rnd(20)) / 10.0f;
        }
    }
}

// Puts the nearest position first, measured along the ground.
void evsOrderByDistance(u8 subject, u32* list) {
    orderPositions(list, [&](u32 q) { return u16(evsPositionDistance(subject, q)); });
}

// Ranks by how close the angle between facing and position comes to the wanted one; angle 0 puts
// positions in front of the subject first.
void evsOrderByFacing(u8 subject, u16 angle, u32* list) {
    orderPositions(list, [&](u32 q) { return u16(std::abs(s32(angle) - s32(evsPositionFacingDiff(subject, q)))); });
}

// Uses the direction from subject to position itself, so unlike evsOrderByFacing the subject's
// facing plays no part.
void evsOrderByDirection(u8 subject, u16 angle, u32* list) {
    const V4 p = subjectPos(subject);
    orderPositions(list, [&](u32 q) {
        const V4 e = positionPoint(q, subject);
        return u16(std::abs(s32(angle) - s32(dirBetween(p.x, p.z, e.x, e.z))));
    });
}

u16 evsAngleForKind(u32 kind, u8 subject, u8 target) {
    const V4 S = subjectPos(subject), T = subjectPos(target);
    // Steps one way for directions around 0 and the other way for the rest, which keeps the result
    // on one side. With a step of 0x4000, targets at 0 and at 0x8000 both give 0xc000. The sums
    // wrap in 16 bits.
    const auto turn = [&](u16 step) {
        const u16 a = dirBetween(S.x, S.z, T.x, T.z);
        return a < 0x4000 || a > 0xc000 ? u16(a - step) : u16(a + step);
    };
    switch (kind) {
    case 1: return turn(0x1400);
    case 2: return turn(0x4000);
    case 3: return dirBetween(T.x, T.z, S.x, S.z);
    case 4: {
        V4 v = v4(0, 0, 0, 0);
        // Kind 4 looks from where the target would be after 60 steps of its velocity; a velocity
        // of 10 moves the point by 600. Ids past the table have no velocity and stay at the
        // origin.
        if (target < kSubjectCount) mcmSubjectVelocity(&v, target);
        return dirBetween(T.x + 60.0f * v.x, T.z + 60.0f * v.z, S.x, S.z);
    }
    // The viewpoint lies on the x axis 8192 units beyond the end line (13465 + 8192), at the end
    // where the subject is.
    case 5: return dirBetween(S.x > 0.0f ? 21657.0f : -21657.0f, 0.0f, S.x, S.z);
    case 6: return S.z <= 0.0f ? 0xc000 : 0x4000;
    default: return 0;
    }
}

u32 evsPositionFacingDiff(u8 subject, u32 position) {
    const V4 p = subjectPos(subject), e = positionPoint(position, subject);
    const u16 facing = subject < kSubjectCount ? mcmSubjectAngle(subject) : 0;
    return gmoAngleDiff(facing, dirBetween(p.x, p.z, e.x, e.z));
}

// Height is ignored, so a high and a low position above the same spot count as equally far; the
// fraction is cut off.
s32 evsPositionDistance(u8 subject, u32 position) {
    const V4 p = subjectPos(subject), e = positionPoint(position, subject);
    const f32 dx = e.x - p.x, dz = e.z - p.z;
    return s32(std::sqrt(dx * dx + dz * dz));
}

// ---- priorities

void evsApplyPriorityRules(u8* pri, const u8* rules) {
    if (!pri || !rules) return;
    // Rules are pairs of kind and amount, and a kind of 0 ends the list, so the terminator is
    // required.
    for (const u8* r = rules; r[0] != 0; r += 2) {
        const u8 kind = r[0], amount = r[1];
        if (kind == 7) {
            // Addition wraps in a byte, which lets an amount lower a priority: 10 plus 0xfe gives
            // 8. evsSortByPriority reads the bytes as signed to match.
            for (u32 id = 0; id < kSubjectCount; ++id) pri[id] = u8(pri[id] + amount);
            continue;
        }
        if (kind > 7) continue;
        // All other kinds touch only ids 1 to 22; kind 7 above reaches every subject.
        for (u32 id = 1; id < 23; ++id) {
            const MatchActor* a = mchActor(id);
            bool sel = false;
            if (kind == 1 || kind == 2) {
                sel = a->team == kind - 1;
            } else if (kind <= 5) {
                const MatchPlayer* m = mchPlayer(a->team, a->slot);
                // Kinds 3, 4 and 5 select grades 5, 6 and 7 of the field that evsUpdateSituation
                // turns into the rating.
                sel = m && (m->abilities.bytes[33] & 7) == kind + 2;
            } else {
                sel = statPlayerQuery(a->team, a->slot, 1, 10, 0) != 0;
            }
            if (sel) pri[id] = u8(pri[id] + amount);
        }
    }
}

// Rebuilds the order from nothing, highest priority first, by inserting ids 0 to count - 1; the
// old contents are not read. Equal priorities stay in id order: 0, 5, 5, -1 gives 1, 2, 0, 3.
void evsSortByPriority(u8* order, const u8* pri, u32 count) {
    const auto p = [&](u8 id) { return s8(pri[id]); };
    for (u32 i = 0; i < count; ++i) {
        // the first entry whose priority is lower than id i's: halve, then scan
        u32 lo = 0, hi = i;
        // Entries before lo are at least as high as id i, and entries from hi on are lower; the
        // scan finishes once fewer than five remain.
        while (hi - lo >= 5) {
            const u32 mid = lo + (hi - lo) / 2;
            if (p(order[mid]) < p(u8(i))) hi = mid;
            else lo = mid + 1;
        }
        while (lo < hi && p(order[lo]) >= p(u8(i))) ++lo;
        std::memmove(order + lo + 1, order + lo, i - lo);
        order[lo] = u8(i);
    }
}

// Draws at random among the top rank allowed subjects and returns how many took part. On 0 the
// subject is left unwritten. The order must come from evsSortByPriority over the same priorities,
// so that ties stand together.
u32 evsPickByPriority(u8* subject, u32 rank, u32 allowed, const u8* pri, const u8* order, u32 count) {
    if (rank == 0 || rank > count) return 0;
    const auto ok = [&](u8 id) { return id < 32 && (allowed & (1u << id)); };
    u32 seen = 0, end = 0, k = 0;
    for (; k < count && seen < rank; ++k)
        if (ok(order[k])) ++seen, end = k + 1;
    // Ties widen the draw so that id order does not decide: with all allowed, rank 2 and
    // priorities 9, 7, 7, 3, the third entry joins and the draw is among three.
    const u8 tie = pri[order[rank - 1]];
    for (; k < count && pri[order[k]] == tie; ++k)
        if (ok(order[k])) ++seen, end = k + 1;
    if (seen == 0) return 0;
    u32 r = rnd(seen);
    // Counts r down over allowed entries only, so each candidate has its own value of r; end lies
    // just past the last candidate.
    for (u32 i = 0; i < end; ++i) {
        if (!ok(order[i])) continue;
        if (r-- == 0) {
            *subject = order[i];
            break;
        }
    }
    return seen;
}

// ---- the engine's lookups

void evsActorBySlot(u32 team, u32 slot, MatchActor** out) {
    *out = nullptr;
    // Only ids 1 to 22 are searched, and the result stays null without a match. The actor returned
    // is chosen by the id stored in the match, not by i; the remainder keeps that index below 23.
    for (u32 i = 1; i < 23; ++i) {
        const MatchActor* a = mchActor(i);
        if (a->team != team || a->slot != slot) continue;
        *out = mchActor(a->id == 255 ? 1 : a->id % 23);
        return;
    }
}

namespace {
// Rows go by kind and columns by entry byte; only columns 2 and 4 are read.
constexpr u8 kKindRows[3][15] = {{}, {0, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 2}};
}

// Bytes 2 and 4 depend on the kind, so changing byte 5 alone would leave them out of step; kinds
// past the table set both to 0.
void evsSetEntryKind(u8* e, u8 kind) {
    e[5] = kind;
    e[2] = kind < 3 ? kKindRows[kind][2] : 0;
    e[4] = kind < 3 ? kKindRows[kind][4] : 0;
}

// Source and destination may overlap or be the same entry. Bytes 2 and 4 are then derived again
// from the copied kind, whatever the source held there.
void evsCopyEntryWithKind(u8* dst, const u8* src) {
    std::memmove(dst, src, 15);
    evsSetEntryKind(dst, dst[5]);
}
