/*
 * Answers who stands where in the career's two player rankings. The entries live in the block A
 * header, while the index lists, their counts and the role slots are kept here in gWork and
 * outlast the block. The lists and counts must be filled before a lookup, with equal values next
 * to each other, because walk derives ranks from changes between neighbours. The rank, value and
 * player lookups are built on that walk.
 */
#include "competition/career_ranking.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/mode_blocks.h"
#include "net/online.h"
#include "runtime/game_work.h"

#include <cstring>

namespace {

constexpr u32 kEntries = 64;
constexpr u8 kNoRole = 4;

struct RankWork {
    u8 list[2][kRankListMax];   // 0 list A, 1 list B
    u8 count[2];
    u8 roles[2][32];
};
// The role slots start at 4 because a zero fill would read as a slot value of its own.
RankWork gWork = [] {
    RankWork w{};
    std::memset(w.roles, kNoRole, sizeof w.roles);
    return w;
}();

// Value A is entry byte 5, value B byte 4.
u8 valueOf(const u8* e, u32 which) { return e[which == 0 ? 5 : 4]; }

// Walks list `which` with the running rank, calling f(entry, rank) until it
// answers true.
template <typename F>
void walk(u32 which, F f) {
    if (!mdaHeader()) return;
    u32 rank = 0, prev = 0;
    // The count setters accept any byte, so the limit to the list's size is applied here.
    const u32 count = gWork.count[which] < kRankListMax ? gWork.count[which] : kRankListMax;
    for (u32 p = 0; p < count; ++p) {
        const u8* e = mdaRankEntry(gWork.list[which][p]);
        if (!e) continue;
        const u32 v = valueOf(e, which);
        // Equal values share a rank and the next one skips ahead: 9, 7, 7, 5 rank 1, 2, 2, 4. As
        // prev starts at 0, zero values at the head of a list keep rank 0.
        if (v != prev) rank = p + 1;
        prev = v;
        if (f(e, rank)) return;
    }
}

u8 rankIn(u32 which, u32 club, u32 player) {
    if (club == 255 || player == 0) return 0;
    u8 answer = 0;
    walk(which, [&](const u8* e, u32 rank) {
        if (e[2] != club || rdU16(e) != player) return false;
        answer = u8(rank);
        return true;
    });
    return answer;
}

// Ranks run from 1 up to the count: the last occupied rank answers too.
u8 valueAt(u32 which, u32 n) {
    if (n == 0 || n > gWork.count[which] || n > kRankListMax) return 0;
    u8 answer = 0;
    walk(which, [&](const u8* e, u32 rank) {
        // A rank skipped by a tie has no value: with 9, 7, 7, 5, rank 3 answers 0.
        if (rank != n) return false;
        answer = valueOf(e, which);
        return true;
    });
    return answer;
}

}  // namespace

u8* mdaRankEntry(u32 n) {
    u8* h = mdaHeader();
    return h && n < kEntries ? h + kRankEntriesAt + 6 * n : nullptr;
}

u8* mdaRankListA() { return mdaHeader() ? gWork.list[0] : nullptr; }
u8* mdaRankListB() { return mdaHeader() ? gWork.list[1] : nullptr; }
void mdaSetRankCountA(u8 n) { gWork.count[0] = n; }
void mdaSetRankCountB(u8 n) { gWork.count[1] = n; }
u8 mdaRankInListA(u32 club, u32 player) { return rankIn(0, club, player); }
u8 mdaRankInListB(u32 club, u32 player) { return rankIn(1, club, player); }
u8 mdaValueAtRankA(u32 n) { return valueAt(0, n); }
u8 mdaValueAtRankB(u32 n) { return valueAt(1, n); }

// The key is a rank. List 0 is list A here, while mdaPlayerAtRank selects list A with 1.
s32 compContextValue(u32 key, u32 list) {
    if (gwbGameMode() != GAME_MODE_CAREER || list > 1) return 0;
    return list == 0 ? mdaValueAtRankA(key) : mdaValueAtRankB(key);
}

s32 compRankedValue(u32, u32 rank) { return compContextValue(rank, 1); }

u16 mdaPlayerAtRank(u32 n, u32 which) {
    const u32 list = which == 1 ? 0 : 1;
    const u8 v = valueAt(list, n);
    const u8* c = mdaCompanion();
    if (v == 0 || !c) return 0;
    const u8 own = mdaMatchSlot1();
    u16 answer = 0;
    bool settled = false;
    // Several players can share the value, so the walk runs to the end and picks by club. The
    // first one from a match side other than mdaMatchSlot1's club is final; failing that, the last
    // one from that club wins, and a player of an uninvolved club stands only if neither side has
    // one.
    walk(list, [&](const u8* e, u32) {
        if (valueOf(e, list) != v) return false;
        const u8 club = e[2];
        if (club == c[kCompanionSide0Slot] || club == c[kCompanionSide0Slot + 1]) {
            if (!settled) {
                answer = rdU16(e);
                if (club != own) settled = true;
            }
        } else if (answer == 0) {
            answer = rdU16(e);
        }
        return false;
    });
    return answer;
}

// Online play reads 4 whatever was stored, though the setter still writes.
u8 mdaPlayerRoleSlot(u32 side, u32 index) {
    if (onlIsOnline() || side > 1 || index >= 32) return kNoRole;
    return gWork.roles[side][index];
}
void mdaSetPlayerRoleSlot(u32 side, u32 index, u8 v) {
    if (side < 2 && index < 32) gWork.roles[side][index] = v;
}
void mdaClearPlayerRoleSlots() { std::memset(gWork.roles, kNoRole, sizeof gWork.roles); }
