// The career overlays' knock-out cup: the bracket over block A's cup record,
// quick results leg by leg in its play order, winners sent on to their parent
// ties.
#include "competition/career_clubs.h"
#include "competition/cup_bracket.h"
#include "overlays/career/season_build.h"

namespace {

// Score bytes of a tie: side 1 at 7 and 8 (legs), 11 its penalties; side 2 at
// 9 and 10, 16 its penalties.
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

// The winner of a finished tie: the aggregate, else a shoot-out that never
// ends level.
u8 decide(u8* s, u32 key) {
    const u32 a = s[kLeg1A] + s[kLeg2A], b = s[kLeg1B] + s[kLeg2B];
    if (a != b) return a > b ? s[5] : s[6];
    u8 pa = u8(3 + faoMix(key) % 3), pb = u8(3 + faoMix(key ^ 0x55) % 3);
    if (pa == pb) pa = u8(pa + 1);
    s[kPenA] = pa;
    s[kPenB] = pb;
    return pa > pb ? s[5] : s[6];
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
        } else if ((s[22] & CUP_TWO_LEGS) && !(s[22] & CUP_FIRST_LEG)) {
            s[kLeg1A] = faoQuickGoals(key);
            s[kLeg1B] = faoQuickGoals(key ^ 0x9e3779b9u);
            s[22] |= CUP_FIRST_LEG;
        } else {
            const u32 a = (s[22] & CUP_TWO_LEGS) ? kLeg2A : kLeg1A, b = (s[22] & CUP_TWO_LEGS) ? kLeg2B : kLeg1B;
            s[a] = faoQuickGoals(key);
            s[b] = faoQuickGoals(key ^ 0x9e3779b9u);
            sendOn(cup, s, n, decide(s, key));
        }
    }
    cupAdvance(cup);
    if (const u8* next = cupSlot(cup, h[2]); next && playedOrder(h) < orderLength(h)) h[16] = next[0];
    return 1;
}

u8 faoCupWinner(u32 cup) {
    const u8* f = cupSlot(cup, 0);
    if (!f || !(f[22] & CUP_DECIDED)) return kNone;
    const u32 a = f[kLeg1A] + f[kLeg2A], b = f[kLeg1B] + f[kLeg2B];
    const bool first = (f[22] & CUP_BYE) || (a != b ? a > b : f[kPenA] > f[kPenB]);
    return cupTeamTableEntry(cup, first ? f[5] : f[6]);
}
