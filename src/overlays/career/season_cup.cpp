// The career overlays' knock-out cup: the bracket over block A's cup record,
// quick results leg by leg in its play order, winners sent on to their parent
// ties.
#include "competition/career_clubs.h"
#include "competition/cup_bracket.h"
#include "competition/cup_tie.h"
#include "overlays/career/season_build.h"

namespace {

// Score bytes of the final, as the ties keep them: side 1 at 7 and 8 (legs),
// 11 its shoot-out tally; side 2 at 9, 10 and 16.
constexpr u32 kLeg1A = 7, kLeg2A = 8, kPenA = 11, kLeg1B = 9, kLeg2B = 10, kPenB = 16;
constexpr u8 kNone = 255;

u32 playedOrder(const u8* h) { return rdU16(h); }
u32 orderLength(const u8* h) { return rdU16(h + 10); }

void sendOn(u32 cup, u8* s, u32 n, u8 winner) {
    s[22] |= CUP_DECIDED;
    if (s[2] == kNone) return;
    u8* p = cupSlot(cup, s[2]);
    if (!p) return;
    if (p[3] == n) p[5] = winner;
    else if (p[4] == n) p[6] = winner;
}

// A quick leg: the goals of the slot's two sides, and a shoot-out that never
// ends level for a deciding leg left level; turned to the leg's home and away.
void playQuick(u8* s, u32 key, u8* goals, u8* shootout) {
    const bool second = (s[22] & CUP_TWO_LEGS) && (s[22] & CUP_FIRST_LEG);
    const u8 g1 = faoQuickGoals(key), g2 = faoQuickGoals(key ^ 0x9e3779b9u);
    u8 p1 = u8(3 + faoMix(key) % 3), p2 = u8(3 + faoMix(key ^ 0x55) % 3);
    if (p1 == p2) p1 = u8(p1 + 1);
    goals[0] = second ? g2 : g1;
    goals[1] = second ? g1 : g2;
    shootout[0] = second ? p2 : p1;
    shootout[1] = second ? p1 : p2;
}

// The cup's current leg is done: the next one in play order.
void nextLeg(u32 cup, u8* h) {
    cupAdvance(cup);
    if (const u8* next = cupSlot(cup, h[2]); next && playedOrder(h) < orderLength(h)) h[16] = next[0];
}

}  // namespace

s32 faoBuildCup(const u8* slots, u32 n, u32 twoLegs) {
    u8* r = cupRecord();
    if (!r || !slots || n < 2 || n > kCupTeamTable || r[0] >= kCupMax) return -1;
    const u32 cup = r[0];
    cupCreate(n, 0, 0, twoLegs, 0);
    if (r[0] != cup + 1) return -1;
    for (u32 i = 0; i < n; ++i) cupSetTeamTableEntry(cup, i, slots[i]);
    return s32(cup);
}

int faoPlayCupLeg(u32 cup, u32 seed) {
    u8* h = cupHeader(cup);
    if (!h || playedOrder(h) >= orderLength(h)) return 0;
    const u32 n = h[2];
    u8* s = cupSlot(cup, n);
    if (!s) return 0;
    const u32 key = seed * 2654435761u + cup * 977u + playedOrder(h) * 131u;
    if (!(s[22] & CUP_DECIDED)) {
        if ((s[22] & CUP_BYE) || s[6] == kNone || s[5] == s[6]) {
            sendOn(cup, s, n, s[5]);
        } else {
            u8 goals[2], shootout[2];
            playQuick(s, key, goals, shootout);
            if (const u8 w = cupEnterLeg(s, goals, shootout, kFaoCupAwayGoals); w != kNone) sendOn(cup, s, n, w);
        }
    }
    nextLeg(cup, h);
    return 1;
}

CupLeg faoCupNextLeg(u32 cup) {
    const u8* h = cupHeader(cup);
    if (!h || playedOrder(h) >= orderLength(h)) return {kNone, kNone, {}};
    return cupLegOfSlot(cupSlot(cup, h[2]), kFaoCupAwayGoals);
}

u8 faoEnterCupLeg(u32 cup, const u8* goals, const u8* shootout, u32 seed) {
    u8* h = cupHeader(cup);
    if (!h || playedOrder(h) >= orderLength(h) || !goals) return kNone;
    const u32 n = h[2];
    u8* s = cupSlot(cup, n);
    const CupTie tie = cupLegOfSlot(s, kFaoCupAwayGoals).tie;
    if (tie.kind == CUP_TIE_NONE) return kNone;
    u8 w = cupEnterLeg(s, goals, shootout, kFaoCupAwayGoals);
    if (w == kNone && cupTieNeedsWinner(tie)) {
        // The match came back level without a series: a quick one decides.
        u8 quick[2], series[2];
        playQuick(s, seed * 2654435761u + cup * 977u + playedOrder(h) * 131u, quick, series);
        w = cupEnterLeg(s, goals, series, kFaoCupAwayGoals);
    }
    if (w != kNone) sendOn(cup, s, n, w);
    nextLeg(cup, h);
    return w;
}

u8 faoCupWinner(u32 cup) {
    const u8* f = cupSlot(cup, 0);
    if (!f || !(f[22] & CUP_DECIDED)) return kNone;
    const u32 a = f[kLeg1A] + f[kLeg2A], b = f[kLeg1B] + f[kLeg2B];
    const bool first = (f[22] & CUP_BYE) || (a != b ? a > b : f[kPenA] > f[kPenB]);
    return cupTeamTableEntry(cup, first ? f[5] : f[6]);
}
