// The 41 player and 34 team statistics: predicates over one logged event, read
// against the filter state that the count functions set before each scan.
#include "match/match_stats.h"

#include "console/codemap.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

namespace {

constexpr u32 kNone = kMssNone;

// Scans share this one filter, so two of them must not be interleaved; some predicates below write
// to it as well.
StatFilterState& F() { return *mssFilter(); }

u8 kind(u32 e) { return gmoEvKind(e); }
u8 actor(u32 e) { return gmoEvActor(e); }
u8 byte(u32 e, u32 k) {
    const u8* d = gmoEvData(e);
    return d ? d[k] : 0;
}
// Byte 5 is split into an outcome in bits 0-1, a flag in bit 2 and a field in bits 4-6: 0x27 is
// outcome 3, flag set, field 0x20.
u32 outcome(u32 e) { return byte(e, 5) & 3u; }
bool flag2(u32 e) { return (byte(e, 5) & 4u) != 0; }
u32 field(u32 e) { return byte(e, 5) & 0x70u; }
u8 sideOf(u8 key) { return u8(key >> 5 & 1); }

// By the filtered player; a key of 255 matches nobody.
bool byP(u32 e) { return F().player != 255 && actor(e) == F().player; }
// For the filtered side; an event without an actor is nobody's.
bool forT(u32 e) {
    // The 255 test is needed because sideOf(255) is 1, and events without an actor would otherwise
    // count for side 1.
    const u8 a = actor(e);
    return a != 255 && sideOf(a) == F().team;
}
bool byOther(u32 e) {
    const u8 a = actor(e);
    return a != 255 && sideOf(a) != F().team;
}

bool is(u32 e, u8 k) { return kind(e) == k; }
bool shot(u32 e) { return is(e, 10); }

// The nearest earlier class-N event has kind k.
bool previousNIs(u32 e, u8 k) {
    for (u32 j = e; j != kNone && j > gmoEvBegin();) {
        j = gmoEvPrev(j);
        if (j == kNone) break;
        if (gmoEvKindClassN(kind(j))) return kind(j) == k;
    }
    return false;
}

// The side-of-the-pitch rule: time stamps set the period, class-C attempts with
// outcome 2 count by the sign of their mirrored across-pitch place.
u32 positionSide(u32 e, bool team, bool positive) {
    // The scan must run forward in log order, since a time stamp leaves its time in the filter for
    // the attempts after it.
    if (is(e, 1)) {
        F().period = byte(e, 1);
        return 0;
    }
    if (!gmoEvKindClassC(kind(e)) || !(team ? forT(e) : byP(e)) || outcome(e) != 2) return 0;
    const u32 p = gmoPeriodOfTime(F().period);
    // Mirrors the place when period plus side is odd: side 0 has sign 1 in period 0 and -1 in
    // period 1, side 1 the reverse. A place of exactly 0 counts for neither direction.
    const f32 sign = (p + sideOf(actor(e))) % 2 == 0 ? 1.0f : -1.0f;
    f32 x, z;
    if (!mssEventPoint(e, &x, &z)) return 0;
    const f32 v = sign * z;
    return positive ? (v > 0.0f ? 1 : 0) : (v < 0.0f ? 1 : 0);
}

// Counts runs of class-H events by one actor, not single events: actors A, A, B, A give A two. An
// event without an actor also replaces the last actor, so the same player's next event starts a
// new run. The last actor has to be reset to 255 before a scan.
u32 touchChange(u32 e, bool team) {
    if (!gmoEvKindClassH(kind(e))) return 0;
    const u8 a = actor(e);
    if (a == F().lastActor) return 0;
    F().lastActor = a;
    if (team) return a != 255 && sideOf(a) == F().team ? 1 : 0;
    return F().player != 255 && a == F().player ? 1 : 0;
}

// Credits the actor who takes over from the other side. An event without an actor clears the
// memory, and the next actor is merely remembered, so no change is counted across the gap.
u32 sideChange(u32 e, bool team) {
    const u8 k = kind(e);
    if (gmoEvKindClassA(k)) return 0;
    const u8 a = actor(e);
    if (a == 255) {
        F().lastActor = 255;
        return 0;
    }
    if (F().lastActor == 255) {
        F().lastActor = a;
        return 0;
    }
    const u8 prev = F().lastActor;
    F().lastActor = a;
    if (sideOf(prev) == sideOf(a)) return 0;
    if (team ? sideOf(a) != F().team : a != F().player) return 0;
    // Kind 13 and class L are enough by themselves; other kinds count if the next event of search
    // group 4 is of kind 9.
    if (k == 13 || gmoEvKindClassL(k)) return 1;
    const u32 n = gmoEvFindNextIn(e, 4);
    return n != kNone && kind(n) == 9 ? 1 : 0;
}

// Wants the player's event to come after a shot, as search group 1 sees it. The walk then passes
// his own events and those of kind 25 to reach the next event of someone else; if the search runs
// out first, nothing counts.
u32 followUp(u32 e) {
    if (!byP(e)) return 0;
    const u32 prev = gmoEvFindPrevIn(e, 1);
    if (prev == kNone || kind(prev) != 10) return 0;
    u32 k = e;
    const u32 end = gmoEvEnd();
    while (k != kNone && k < end && (actor(k) == F().player || kind(k) == 25)) k = gmoEvFindNext(k, 1);
    if (k == kNone) return 0;
    const u32 m = gmoEvFindNext(k, 2);
    if (m == kNone) return 0;
    return k < m || !gmoEvKindClassD(kind(m)) ? 1 : 0;
}

// ---- player statistics
u32 p0(u32 e) { return (is(e, 3) || is(e, 5)) && byP(e); }
u32 p1(u32 e) { return is(e, 5) && byP(e); }
u32 p2(u32 e) { return gmoEvKindClassC(kind(e)) && outcome(e) == 3 && byP(e) && mssNextScoringEvent(e) != kNone; }
u32 p3(u32 e) { return is(e, 4) && byP(e); }
u32 p4(u32 e) { return shot(e) && byP(e); }
u32 p5(u32 e) { return shot(e) && byP(e) && mssNextOpponentKind20(e) != kNone; }
// The byte 4 values of p6, p7 and p8 do not overlap, so a shot counts in at most one of them.
u32 p6(u32 e) { return shot(e) && byP(e) && (byte(e, 4) == 11 || byte(e, 4) == 16); }
u32 p7(u32 e) { return shot(e) && byP(e) && (byte(e, 4) == 3 || byte(e, 4) == 5 || byte(e, 4) == 13); }
u32 p8(u32 e) { return shot(e) && byP(e) && (byte(e, 4) == 2 || byte(e, 4) == 4 || byte(e, 4) == 12); }
u32 p9(u32 e) { return shot(e) && byP(e) && mssInPenaltyArea(e); }
u32 p10(u32 e) { return shot(e) && byP(e) && flag2(e); }
u32 p11(u32 e) { return shot(e) && byP(e) && mssInPenaltyArea(e) && flag2(e); }
u32 p12(u32 e) { return shot(e) && byP(e) && outcome(e) == 1; }
u32 p13(u32 e) { return shot(e) && byP(e) && outcome(e) == 3; }
u32 p14(u32 e) { return (is(e, 6) || is(e, 7)) && byP(e); }
u32 p15(u32 e) { return is(e, 6) && byP(e); }
u32 p16(u32 e) { return (is(e, 7) || is(e, 8)) && byP(e) && outcome(e) != 0; }
u32 p17(u32 e) { return (is(e, 7) || is(e, 8)) && byP(e) && flag2(e); }
// In kind 3, byte 5 is a whole player key, 255 for none, and not the outcome bits.
u32 p18(u32 e) { return is(e, 3) && F().player != 255 && byte(e, 5) == F().player; }
u32 p19(u32 e) { return gmoEvKindClassC(kind(e)) && outcome(e) == 3 && byP(e); }
u32 p20(u32 e) { return p19(e) && previousNIs(e, 7); }
u32 p21(u32 e) { return p19(e) && previousNIs(e, 6); }
u32 p22(u32 e) { return gmoEvKindClassC(kind(e)) && byP(e) && outcome(e) == 2; }
u32 p23(u32 e) { return positionSide(e, false, false); }
u32 p24(u32 e) { return positionSide(e, false, true); }
u32 p25(u32 e) { return is(e, 33) && byP(e); }
u32 p26(u32 e) { return is(e, 11) && byP(e); }
u32 p27(u32 e) { return is(e, 11) && byP(e) && (field(e) == 0x10 || field(e) == 0x20); }
u32 p28(u32 e) { return is(e, 11) && byP(e) && mssNextTeammateEvent(e) != kNone; }
u32 p29(u32 e) { return is(e, 16) && byP(e); }
u32 p30(u32 e) { return (is(e, 12) || is(e, 17)) && byP(e); }
u32 p31(u32 e) { return touchChange(e, false); }
u32 p32(u32 e) { return sideChange(e, false); }
// came on: the incoming byte names the player (255 names nobody)
u32 p33(u32 e) {
    // The incoming byte has the line in bits 5-6, where a key has its side. So the side comes from
    // the outgoing byte 1, and the players are compared by their low five bits.
    const u8 in = byte(e, 2);
    return is(e, 29) && F().player != 255 && in != 255 && sideOf(byte(e, 1)) == sideOf(F().player) &&
           (in & 31) == (F().player & 31);
}
// A player leaves as the outgoing man of kind 29, with or without a replacement, or through kind 7
// or 8 with the flag set.
u32 p34(u32 e) { return byP(e) && (is(e, 29) || ((is(e, 7) || is(e, 8)) && flag2(e))); }
u32 p35(u32 e) { return is(e, 29) && byP(e); }
u32 p36(u32 e) { return followUp(e); }
u32 p37(u32 e) { return followUp(e) && mssInPenaltyArea(e); }
u32 p38(u32 e) { return is(e, 14) && byP(e); }
u32 p39(u32 e) { return is(e, 11) && byP(e) && field(e) == 0x40; }
u32 p40(u32 e) { return is(e, 15) && byP(e) && (byte(e, 4) & 0x10); }

// ---- team statistics
u32 t0(u32 e) { return ((is(e, 3) || is(e, 5)) && forT(e)) || (is(e, 4) && byOther(e)); }
u32 t1(u32 e) { return (is(e, 3) || is(e, 5)) && forT(e); }
u32 t2(u32 e) { return is(e, 5) && forT(e); }
u32 t3(u32 e) { return gmoEvKindClassC(kind(e)) && outcome(e) == 3 && forT(e) && mssNextScoringEvent(e) != kNone; }
// Kind 4 scores for the other side, so t0 takes it from the opponents while t4 counts the side's
// own.
u32 t4(u32 e) { return is(e, 4) && forT(e); }
// Returns the amount in byte 2, so the result is a quantity and not a yes or no.
u32 t5(u32 e) { return is(e, 28) && forT(e) ? byte(e, 2) : 0; }
u32 t6(u32 e) { return shot(e) && forT(e); }
u32 t7(u32 e) { return shot(e) && forT(e) && mssNextOpponentKind20(e) != kNone; }
u32 t8(u32 e) { return shot(e) && forT(e) && (byte(e, 4) == 11 || byte(e, 4) == 16); }
u32 t9(u32 e) { return shot(e) && forT(e) && mssInPenaltyArea(e); }
u32 t10(u32 e) { return shot(e) && forT(e) && flag2(e); }
u32 t11(u32 e) { return shot(e) && forT(e) && mssInPenaltyArea(e) && flag2(e); }
u32 t12(u32 e) { return shot(e) && forT(e) && outcome(e) == 1; }
u32 t13(u32 e) { return shot(e) && forT(e) && outcome(e) == 3; }
u32 t14(u32 e) { return (is(e, 6) || is(e, 7)) && forT(e); }
u32 t15(u32 e) { return is(e, 6) && forT(e); }
u32 t16(u32 e) { return (is(e, 7) || is(e, 8)) && forT(e) && outcome(e) != 0; }
u32 t17(u32 e) { return (is(e, 7) || is(e, 8)) && forT(e) && flag2(e); }
u32 t18(u32 e) { return is(e, 3) && byte(e, 5) != 255 && sideOf(byte(e, 5)) == F().team; }
u32 t19(u32 e) { return gmoEvKindClassC(kind(e)) && outcome(e) == 3 && forT(e); }
u32 t20(u32 e) { return gmoEvKindClassC(kind(e)) && forT(e) && outcome(e) == 2; }
u32 t21(u32 e) { return positionSide(e, true, false); }
u32 t22(u32 e) { return positionSide(e, true, true); }
u32 t23(u32 e) { return is(e, 33) && forT(e); }
u32 t24(u32 e) { return is(e, 11) && forT(e); }
u32 t25(u32 e) { return is(e, 11) && forT(e) && (field(e) == 0x10 || field(e) == 0x20); }
u32 t26(u32 e) { return is(e, 11) && forT(e) && mssNextTeammateEvent(e) != kNone; }
u32 t27(u32 e) { return is(e, 16) && forT(e); }
u32 t28(u32 e) { return touchChange(e, true); }
u32 t29(u32 e) { return sideChange(e, true); }
// Kinds 30 to 32 hold the plain side number in byte 1, not a player key.
u32 t30(u32 e) { return is(e, 30) && byte(e, 1) == F().team; }
u32 t31(u32 e) { return is(e, 31) && byte(e, 1) == F().team; }
// Joins the two kinds of event that mssLineValueAt reads line values from; the stint walk hops
// along these.
u32 t32(u32 e) { return t30(e) || t31(e); }
u32 t33(u32 e) { return is(e, 32) && byte(e, 1) == F().team; }

using Pred = u32 (*)(u32);
// The position in the table is the statistic's number, and callers use bare numbers such as 33 and
// 34, so an entry must not be moved.
constexpr Pred kPlayerStatTable[kPlayerStats] = {
    p0,  p1,  p2,  p3,  p4,  p5,  p6,  p7,  p8,  p9,  p10, p11, p12, p13, p14, p15, p16, p17, p18, p19, p20,
    p21, p22, p23, p24, p25, p26, p27, p28, p29, p30, p31, p32, p33, p34, p35, p36, p37, p38, p39, p40,
};
constexpr Pred kTeamStatTable[kTeamStats] = {
    t0,  t1,  t2,  t3,  t4,  t5,  t6,  t7,  t8,  t9,  t10, t11, t12, t13, t14, t15, t16,
    t17, t18, t19, t20, t21, t22, t23, t24, t25, t26, t27, t28, t29, t30, t31, t32, t33,
};

}  // namespace

// Event searches take the predicate as a code address, which is looked up on first use and kept.
// An unknown statistic gives 0.
u32 mssPlayerStatFn(u32 stat) {
    static u32 addr[kPlayerStats];
    if (stat >= kPlayerStats) return 0;
    if (!addr[stat]) addr[stat] = codemap::resident(kPlayerStatTable[stat]);
    return addr[stat];
}

u32 mssTeamStatFn(u32 stat) {
    static u32 addr[kTeamStats];
    if (stat >= kTeamStats) return 0;
    if (!addr[stat]) addr[stat] = codemap::resident(kTeamStatTable[stat]);
    return addr[stat];
}

// Tests one event directly, so the caller must have set the filter first.
u32 mssPlayerStat(u32 stat, u32 index) { return stat < kPlayerStats ? kPlayerStatTable[stat](index) : 0; }
u32 mssTeamStat(u32 stat, u32 index) { return stat < kTeamStats ? kTeamStatTable[stat](index) : 0; }

u32 mssNextScoringEvent(u32 e) {
    if (e == kNone || !gmoEvKindClassK(kind(e))) return kNone;
    const u8 a = actor(e);
    for (u32 j = e + 1, end = gmoEvEnd(); j < end; ++j) {
        const u8 k = kind(j);
        // The first goal of kind 3 or 5 decides, even when it is someone else's. A later class-C
        // attempt by the same actor ends the search, since a goal after it would belong to that
        // attempt.
        if (k == 3 || k == 5) return actor(j) == a ? j : kNone;
        if (gmoEvKindClassB(k)) return kNone;
        if (gmoEvKindClassC(k) && actor(j) == a) return kNone;
    }
    return kNone;
}

u32 mssNextOpponentKind20(u32 e) {
    if (e == kNone || kind(e) != 10) return kNone;
    const u8 side = sideOf(actor(e));
    u32 longBalls = 0;
    for (u32 j = e + 1, end = gmoEvEnd(); j < end; ++j) {
        const u8 k = kind(j);
        // The first event of kind 20 settles the answer, whoever made it. Before that, two class-I
        // events are let pass and the third ends the search.
        if (k == 20) return actor(j) != 255 && sideOf(actor(j)) != side ? j : kNone;
        if (gmoEvKindClassB(k) || gmoEvKindClassK(k)) return kNone;
        if (gmoEvKindClassI(k) && ++longBalls == 3) return kNone;
    }
    return kNone;
}

u32 mssNextTeammateEvent(u32 e) {
    if (e == kNone || !gmoEvKindClassK(kind(e))) return kNone;
    const u8 a = actor(e);
    for (u32 j = e + 1, end = gmoEvEnd(); j < end; ++j) {
        const u8 k = kind(j);
        if (gmoEvKindClassE(k)) continue;
        if (gmoEvKindClassB(k)) return kNone;
        const u8 b = actor(j);
        // The actor's own events and those without an actor are passed; the first other player
        // decides, and an opponent means no.
        if (gmoEvKindClassH(k) && b != 255 && b != a) return sideOf(b) == sideOf(a) ? j : kNone;
    }
    return kNone;
}
