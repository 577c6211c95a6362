// The own career player's report of a finished match: rating, score and
// rule checks, his figures from the engine's summary and statistics, and a
// scan of the event log for his goals, shots and assists.
#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/career_squads.h"
#include "competition/career_tables.h"
#include "competition/match_figures.h"
#include "competition/match_snapshot.h"
#include "competition/mode_blocks.h"
#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "football/position_ratings.h"
#include "match/match_stats.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "overlays/game/match_area9.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr u32 kNone = 0xffffffffu;
constexpr u8 kNoSlot = 255;

u8 gTieFlag;

// Stops at 255 so a byte counter cannot wrap to zero.
u8 bump(u8 v) { return v < 255 ? u8(v + 1) : v; }

// State of one pass over the event log. g and c count goals for the player's side and against it,
// and minute is the last one announced by a kind 1 event. W and E are compared with g after it has
// been raised, so 0 means there is no such goal.
struct Scan {
    u8* r;
    u8 key;      // the player's key
    u32 side;    // his side
    u32 W, E;    // the winning and levelling goal numbers
    u32 otherGoals;
    u32 minute = 0, g = 0, c = 0;
};

// Undoes the key packing of side * 32 + index: key 35 is side 1, index 3.
u32 sideOf(u8 actor) { return actor >> 5 & 1; }

// The nearest earlier event that `hit` accepts, skipping the first class and
// giving up at the second; kNone when none.
template <class Hit>
u32 walkBack(u32 e, Hit hit, bool stopAtSecondClass = true) {
    const u32 begin = gmoEvBegin();
    for (u32 i = e; i != begin && i != kNone;) {
        i = gmoEvPrev(i);
        if (i == kNone) break;
        const u8 k = gmoEvKind(i);
        // Tested before the classes, so an event of the stopping class can still be the one
        // sought.
        if (hit(i)) return i;
        if (!stopAtSecondClass) continue;
        if (gmoEvKindClassA(k)) continue;
        if (gmoEvKindClassB(k)) return kNone;
    }
    return kNone;
}

u32 shotDistance(u32 e, u32 minute, u32 side) {
    const u8* d = gmoEvData(e);
    if (!d) return 0;
    // The position is packed as row * 312 + column. With bit 0 the target is column 311, with bit
    // 1 column 0, and either way midway between rows 104 and 105. Position 0 with bit 0 gives x
    // 105.2 and y -34.1, a distance of 110.
    const u32 p = rdU16(d + 2);
    const u32 bit = (gmoSideDirection(minute) + side) % 2;
    const f64 s = 1.0 - 2.0 * bit;
    const f64 x = (13465.0 - s * (86.59164 * (p % 312) - 13465.0)) / 256.0;
    const f64 y = s * (83.5311 * f64(p / 312) - 8729.0) / 256.0;
    const f64 v = std::sqrt(x * x + y * y);
    return v >= 65535.0 ? 65535 : u32(v);
}

u8 typeOf(u32 e) {
    const u8* d = gmoEvData(e);
    return d ? u8(d[5] >> 4 & 7) : 0;
}
u8 byte5(u32 e) {
    const u8* d = gmoEvData(e);
    return d ? d[5] : 0;
}
u8 byte4(u32 e) {
    const u8* d = gmoEvData(e);
    return d ? d[4] : 0;
}

// Handles a goal scored by the reported player himself, not one into his own net. The winning or
// levelling mark applies to both kinds passed in, while the shot details that follow are for kind
// 3 alone.
void ownGoal(Scan& s, u32 e, u8 kind) {
    u8* r = s.r;
    if (s.g == s.W) {
        r[66] = 1;
        r[67] = u8(s.minute);
    } else if (s.g == s.E) {
        r[71] = 1;
        r[72] = u8(s.minute);
    }
    if (kind != 3) return;
    const u32 shot = walkBack(e, [&](u32 i) {
        const u8 k = gmoEvKind(i);
        return !gmoEvKindClassA(k) && !gmoEvKindClassB(k) && gmoEvActor(i) == s.key;
    });
    if (shot == kNone) return;
    const u32 d = shotDistance(shot, s.minute, s.side);
    if (d >= 25) r[29] = bump(r[29]);
    if (d >= 15) r[19] = bump(r[19]);
    r[18] = u8(r[18] + (d & 0xff));
    const u8 t = typeOf(shot);
    if (t == 1) r[23] = bump(r[23]);
    if (t == 2) r[24] = bump(r[24]);
    if (t == 1 || t == 2 || t == 4) {
        r[25] = bump(r[25]);
        if (s.g == s.W) r[68] = 1;
        else if (s.g == s.E) r[73] = 1;
    }
    const u8 code = byte4(shot);
    if (code == 16) r[20] = bump(r[20]);
    if (code == 12 || code == 4 || code == 2) r[21] = bump(r[21]);
    if (code == 13 || code == 5 || code == 3) r[22] = bump(r[22]);
    if ((byte5(shot) & 3) == 2) r[28] = bump(r[28]);
}

void mateGoal(Scan& s, u32 e, u8 kind) {
    const u32 a = mssFindAssist(e);
    if (a == kMssNone || gmoEvActor(a) != s.key) return;
    u8* r = s.r;
    if (kind == 3 && typeOf(a) == 3) r[39] = bump(r[39]);
    if (s.g == s.W) {
        r[69] = 1;
        r[70] = u8(s.minute);
    } else if (s.g == s.E) {
        r[75] = 1;
        r[76] = u8(s.minute);
    }
}

auto kindIs(u8 k) {
    return [k](u32 i) { return gmoEvKind(i) == k; };
}

void goalAgainst(Scan& s, u32 e, u8 kind) {
    u8* r = s.r;
    s.c++;
    // Reaching the opponents' final goal count makes this the last goal against, so its minute is
    // kept.
    if (s.c == s.otherGoals) r[65] = u8(s.minute);
    if (kind == 3) {
        // Follows the goal back to the nearest kind 10 event and, only when its low two bits are
        // 3, further back to a kind 7 event by the player.
        const u32 att = walkBack(e, kindIs(10));
        if (att == kNone || (byte5(att) & 3) != 3) return;
        const u32 foul = walkBack(att, kindIs(7));
        if (foul != kNone && gmoEvActor(foul) == s.key) {
            r[36] = 1;
            r[37] = u8(s.minute);
        }
    } else if (kind == 5) {
        const u32 foul = walkBack(e, kindIs(7), false);
        if (foul != kNone && gmoEvActor(foul) == s.key) {
            r[34] = 1;
            r[35] = u8(s.minute);
        }
    }
}

void visit(Scan& s, u32 e) {
    u8* r = s.r;
    const u8 kind = gmoEvKind(e);
    const u8 actor = gmoEvActor(e);
    const bool mine = actor == s.key;
    const bool ownSide = actor != 255 && sideOf(actor) == s.side;
    switch (kind) {
    case 1: {
        const u8* d = gmoEvData(e);
        // The events that follow are dated by this value, which is why the log must be visited in
        // order.
        s.minute = d ? d[1] : s.minute;
        break;
    }
    case 3:
    case 5:
        if (actor == 255) break;
        if (ownSide) {
            s.g++;
            if (mine) ownGoal(s, e, kind);
            else mateGoal(s, e, kind);
        } else {
            goalAgainst(s, e, kind);
        }
        break;
    case 4:
        if (actor == 255) break;
        // Kind 4 counts for the side opposite its actor; an actor on the player's side means a
        // goal against.
        if (!ownSide) {
            s.g++;
        } else {
            goalAgainst(s, e, kind);
            if (mine && s.minute > r[31]) r[31] = u8(s.minute);
        }
        break;
    case 10:
        if (!mine) break;
        {
            const u8 t = typeOf(e), b = byte5(e);
            if (t == 1 || t == 2 || t == 4) r[15] = bump(r[15]);
            if ((b & 3) == 3 && (b & 4)) r[41] = bump(r[41]);
            const u32 d = shotDistance(e, s.minute, s.side);
            if (d >= 16) r[9] = bump(r[9]);
            if (d >= 26) r[10] = bump(r[10]);
        }
        break;
    case 11:
        if (!mine) break;
        if (byte5(e) & 8) r[53] = bump(r[53]);
        else r[54] = bump(r[54]);
        break;
    case 23: {
        // Credited to whoever made the nearest earlier kind 10 event, not to this event's actor.
        const u32 k = walkBack(e, kindIs(10));
        if (k != kNone && gmoEvActor(k) == s.key) r[33] = bump(r[33]);
        break;
    }
    case 7:
        // Compares byte 4, where goalAgainst compares the actor of the same kind.
        if (byte4(e) == s.key) r[57] = bump(r[57]);
        break;
    default: break;
    }
}

f32 querySum(u32 kind, u32 side, u32 player, u32 index, const bool* rows, bool flagged, bool truncate) {
    StatQueryKey key{};
    mssInitQuery(&key, kind, side, player, index);
    f32 sum = 0;
    for (u32 row = 0; row < 6; ++row) {
        if (rows && rows[row] != flagged) continue;
        for (u32 col = 0; col < 8; ++col) {
            const f32 v = mssQueryValue(&key, col, row);
            // Truncation is per cell: two cells of 0.6 add up to 0, not 1.
            sum += truncate ? std::trunc(v) : v;
        }
    }
    return sum;
}

u8 positionCategory(u32 side, u32 h, u8 keep) {
    const SideTeamRecord* t = mtdSideTeam(int(side));
    if (!t) return keep;
    // The first plan naming this squad index decides; without one the category already in the
    // report stays.
    for (const auto& plan : t->subPlans)
        if (plan[0] == h) return u8(pabPositionCategory(plan[3]));
    return keep;
}

// Fills the part of the report that needs no event scan. The caller must have checked the
// companion and that w is below 18, since both are used without a test.
void figures(u8* r, const MatchSummary* sum, u32 l, u32 h, u32 w, u8 key) {
    const u8* c = mdaCompanion();
    wrU32(r + 80, 1);
    wrU16(r + 4, mdaTeamSlotTeamId(c[kCompanionSide0Slot + 1 - l]));
    r[6] = mdaSeasonByte4();
    r[7] = mdaSeasonByte6();
    r[60] = w < 11 ? 1 : 0;
    const u8* e = reinterpret_cast<const u8*>(&sum[l].players[w]);
    // Pairs of report byte and raw byte offset in the player's summary, so a change to that
    // struct's layout breaks them.
    const u32 lows[6][2] = {{17, 8}, {26, 10}, {38, 12}, {8, 14}, {14, 18}, {55, 20}};
    for (const auto& p : lows) r[p[0]] = e[p[1]];
    r[32] = u8(rdU16(e + 16) - rdU16(e + 10));
    r[58] = e[28];
    r[59] = e[29];
    const u32 stats[14][2] = {{11, 6},  {42, 40}, {52, 27}, {47, 29}, {12, 8},  {13, 7},  {27, 2},
                              {30, 3},  {40, 19}, {48, 32}, {49, 30}, {50, 26}, {51, 28}, {56, 15}};
    for (const auto& p : stats) r[p[0]] = u8(mssCountPlayerStat(0, 255, key, p[1]));
    r[16] = u8(mssCountPlayerStat(0, 255, key, 9) - mssCountPlayerStat(0, 255, key, 11));
    wrU16(r + 44, u16(mssPlayerCarryDistance(gmoEvBegin(), gmoEvEnd(), key)));
    const u8* snap = mdaSnapshot();
    // Takes the minutes written by playerEntries, so the snapshot must be built before the report.
    r[62] = snap ? snap[kSnapshotPlayersAt + 640 * l + 20 * h + 18] : 0;
    r[61] = positionCategory(l, h, r[61]);
    r[46] = u8(querySum(3, l, h, 8, nullptr, false, true));
    r[63] = snap && rdU16(snap + 18) == mdaCareerPlayerId() ? 1 : 0;
    bool rows[6] = {};
    // Categories 6, 8 and 10 flag the four outer rows, the others the two middle ones.
    if (r[61] == 6 || r[61] == 8 || r[61] == 10) rows[0] = rows[1] = rows[4] = rows[5] = true;
    else rows[2] = rows[3] = true;
    const f32 f = querySum(2, l, h, 8, rows, true, false), u = querySum(2, l, h, 8, rows, false, false);
    // Unflagged rows as a percentage of the flagged ones: 10 against 40 gives 25. Ratios from 2.55
    // up are held at 255, and the zero test comes first to avoid the division.
    r[64] = f == 0 ? 0 : u / f >= 2.55f ? 255 : u8(100.0f * u / f);
    if (mrlSlotActiveA(int(l), 5) || mrlSlotActiveB(int(l), 6)) r[77] = 1;
    gTieFlag = mrlSlotActiveA(int(l), 0) ? 1 : 0;
}

void sideTotals() {
    u8* t = mdaRecPtr28404();
    if (!t) return;
    u32 a = 0, b = 0;
    for (u32 s = 0; s < 2; ++s)
        for (u32 k = 0; k < 32; ++k) {
            if (gmoPlayerSlot(s, k) == kNoSlot) continue;
            a += mssCountPlayerStat(0, 255, u8(s * 32 + k), 28);
            b += mssCountPlayerStat(0, 255, u8(s * 32 + k), 29);
        }
    t[705] = u8(a / 32);
    t[706] = u8(b / 32);
}

}  // namespace

u8 mdaRunnerTieFlag() { return gTieFlag; }

// An event refused here never reaches visit(), so a new case there needs its kind let through as
// well.
int mdaReportEventFilter(u32 e) {
    const u8 k = gmoEvKind(e);
    // The engine's restart class holds no goals, which the scan counts too.
    return k == 1 || gmoEvKindClassD(k) || gmoEvKindInList(k, 0) || k == 7 || k == 10 || k == 11 || k == 23 ? 1 : 0;
}

// Works in stages, and an early return keeps what earlier stages wrote: first the rating, then the
// rule checks, then figures and scan for a player in the line-up.
void mdaBuildPlayerReport() {
    const u8* c = mdaCompanion();
    u8* r = mdaRecPtr26264();
    if (mdaUnavailable() || !c || !r) return;
    const u8 m1 = mdaMatchSlot1(), m2 = mdaMatchSlot2();
    u32 l;
    if (c[kCompanionSide0Slot] == m1 || c[kCompanionSide0Slot] == m2) l = 0;
    else if (c[kCompanionSide0Slot + 1] == m1 || c[kCompanionSide0Slot + 1] == m2) l = 1;
    else return;
    const u8 ev = mdaCurrentEvent();
    u32 h;
    if (ev >= 17 && ev <= 24) {
        if (mdaRecByte476() == 0) return;
        h = mdaCareerSquadPosSide2();
    } else {
        h = mdaCareerSquadPosSide1();
    }
    if (h >= 32) return;
    const u8 key = u8(l * 32 + h);
    r[2] = mfgRatingByte(l, h);
    if (mdaSeasonStateByte() == 1) return;
    const MatchSummary* sum = gmoMatchResultPtr();
    if (!sum) return;
    const u32 ownG = u16(sum[l].goals), otherG = u16(sum[1 - l].goals);
    // stat2 is added to decide the result: 1-1 with stat2 4-3 counts as 5 against 4.
    const u32 own = ownG + u16(sum[l].stat2), other = otherG + u16(sum[1 - l].stat2);
    if (u8* f = mdaRecPtr26384()) {
        if (mrlCallSlotCheck(int(l), 6, int(own), int(other))) f[83] = 1;
        if (mrlTieWinner(int(l), 5, int(own), int(other))) f[82] = 1;
    }
    const u32 w = gmoPlayerSlot(l, h);
    if (w >= 18) return;
    r[3] = own > other ? 2 : own < other ? 0 : 1;
    figures(r, sum, l, h, w, key);

    // The scan counts up from what these bytes hold, so values left by an earlier match must go
    // first.
    for (u32 i : {9, 10, 15, 18, 19, 20, 23, 24, 25, 28, 29, 31, 33, 39, 41, 53, 54, 57}) r[i] = 0;
    for (u32 i = 65; i <= 76; ++i) r[i] = 0;
    Scan s{r, key, l, 0, 0, otherG};
    // The winning goal is the one that passes the opponents' total: a 3-1 win gives W = 2. A 2-2
    // draw gives E = 2.
    s.W = r[3] == 2 ? otherG + u16(sum[1 - l].stat2) + 1 : 0;
    s.E = r[3] == 1 || (r[3] == 2 && ownG == otherG) ? (ownG & 0xff) : 0;
    for (u32 e = gmoEvBegin(); e != kNone && e < gmoEvEnd(); e = gmoEvNext(e))
        if (mdaReportEventFilter(e)) visit(s, e);
    // A winning goal takes precedence over a levelling mark set earlier in the scan.
    if (r[66]) r[71] = 0;
    sideTotals();
}
