// Formation advice: ratings, the two proposals and the option effects on a
// side's formation (depths, support and instruction bytes, the line switch).
#include "screens/setup/formation_advice.h"

#include "football/formations.h"
#include "football/position_ratings.h"
#include "match/match_players.h"
#include "match/squad_engine.h"
#include "match/squad_management.h"
#include "overlays/formation/formation_advice_entries.h"
#include "overlays/game/game_advice.h"
#include "runtime/file_loader.h"
#include "runtime/overlay.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr int kEngineOverlay = 37;

bool in(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
int line(int code) { return pabPositionLine(code); }
int category(int code) { return pabPositionCategory(code); }

// Counts slots 0 to 10, with both ends of the range included.
int countCodes(const u8* layout, int lo, int hi) {
    int n = 0;
    for (int s = 0; s < 11; ++s) n += layout[kLayCodes + s] >= lo && layout[kLayCodes + s] <= hi;
    return n;
}

// Support byte of a code: 2 for the codes given, 1 for codes 17 and 21 in a
// line of three of codes 17-21, 0 for back and holding roles, else 1.
u8 support(int c, int n, std::initializer_list<int> two) {
    if (in(c, two)) return 2;
    if (c == 17 || c == 21) return n == 3;
    return in(c, {1, 2, 3, 4, 6, 7, 10, 11, 12, 13, 14, 19}) ? 0 : 1;
}

// Coordinates are byte pairs that start at slot 1, and depth is the first byte of a pair: slot 3
// reads kLayCoords + 4. Slot 0 has no pair and would land in front of the block, so the depth
// loops run from 1 to 10.
u8& depth(u8* layout, int slot) { return layout[kLayCoords + 2 * (slot - 1)]; }

// Adds in int and caps before narrowing, so the byte cannot wrap: 46 + 2 with bound 47 gives 47.
// An `add` of 0 still lowers a depth that lies above the bound.
void addDepth(u8* layout, int slot, int add, int bound) {
    u8& d = depth(layout, slot);
    d = u8(std::min(int(d) + add, bound));
}

// Stops at 0 instead of wrapping; fmaClampDepth later lifts the value to the minimum of its line.
void loseDepth(u8* layout, int slot, int by) {
    u8& d = depth(layout, slot);
    d = u8(std::max(int(d) - by, 0));
}

// The sum of `value` over the first `take` sorted players that pass `counts`.
template <typename Value, typename Counts>
int sumFirst(const FmaRating* r, int take, Value value, Counts counts) {
    // `r` must hold 32 entries. When fewer than `take` pass, the sum is simply smaller, so a
    // caller that divides by a fixed number gets a lower average.
    int sum = 0, taken = 0;
    for (int i = 0; i < 32 && taken < take; ++i)
        if (counts(r[i])) sum += value(r[i]), ++taken;
    return sum;
}

void sortBy(FmaRating* r, int n, int (*cmp)(const void*, const void*)) { std::qsort(r, size_t(n), sizeof *r, cmp); }

bool attacker(const FmaRating& r) { return r.category == 9 || r.category == 11 || r.category == 12; }

}  // namespace

// ---- ratings

void fmaRate(FmaSideData* d, int count, FmaRating* out, u8* counted) {
    // Cleared ahead of the argument checks, so a rejected call still reports 0.
    if (counted) *counted = 0;
    if (!d || !out || count < 0 || count > 32) return;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        FmaRating& r = out[i];
        // A player who cannot be read leaves a zeroed entry at his index, so sorting never meets
        // unset fields.
        r = FmaRating{};
        u8 block[72] = {};
        if (!fmoSquadPlayer(d, i, 0, block)) continue;
        r.first = s32(pabSummaryValue(block, 0));
        r.second = s32(pabSummaryValue(block, 3));
        r.third = s32(pabSummaryValue(block, 5));
        // The category is the high nibble of byte 1, capped at 12: 0xF3 gives 15, stored as 12.
        r.category = u8(std::min(block[1] >> 4, 12));
        AbilitySnapshot snap;
        mchFillAbilitySnapshot(&snap, block);
        r.total = sqaRateForCategoryFull(LineupLevels{}, &snap, r.category);
        r.side2 = u8(pabCanPlaySide(block, 2) != 0);
        r.side1 = u8(pabCanPlaySide(block, 1) != 0);
        // The copies stay 0 unless aptitude 8 or 10 is present. fmaProposeSquad counts these
        // copies, not side1 and side2.
        if (pabPositionAptitude(block, 8) || pabPositionAptitude(block, 10)) {
            r.side2Copy = r.side2;
            r.side1Copy = r.side1;
        }
        // The flag the count reads lies inside the player's own record.
        r.flags = kFmaRated;
        n += (r.flags & kFmaRated) != 0;
    }
    if (counted) *counted = u8(n);
}

// Subtracting a from b makes qsort put the largest total first, which the "first five" and "first
// three" sums rely on; the other comparators do the same for their own field.
int fmaCmpTotal(const void* a, const void* b) {
    return static_cast<const FmaRating*>(b)->total - static_cast<const FmaRating*>(a)->total;
}
int fmaCmpThird(const void* a, const void* b) {
    return static_cast<const FmaRating*>(b)->third - static_cast<const FmaRating*>(a)->third;
}
int fmaCmpSecond(const void* a, const void* b) {
    return static_cast<const FmaRating*>(b)->second - static_cast<const FmaRating*>(a)->second;
}
int fmaCmpFirst(const void* a, const void* b) {
    return static_cast<const FmaRating*>(b)->first - static_cast<const FmaRating*>(a)->first;
}

// ---- proposals

void fmaProposeSquad(FmaWork* w, u8* o) {
    if (!w || !o) return;
    // Starts from the list's present options. Bytes 0 to 7 are reset before the end, and the later
    // ones carry over unchanged.
    std::memcpy(o, fmoOptValues(w->list), kFmaOptions);
    o[6] = o[7] = 0;
    FmaRating r[32];
    u8 counted = 0;
    fmaRate(&w->data, 32, r, &counted);

    // Only the first goalkeeper met counts among the five.
    auto fiveOf = [&](auto value, int* m, int* i) {
        // Takes five players from the sorted array. A goalkeeper fills one of the five places but
        // is left out of the `m` and `i` counts, and further goalkeepers are passed over.
        bool keeper = false;
        int sum = 0, taken = 0;
        for (int k = 0; k < 32 && taken < 5; ++k) {
            if (r[k].category == 0) {
                if (keeper) continue;
                keeper = true;
            } else if (m) {
                *m += r[k].side2Copy != 0;
                *i += r[k].side1Copy != 0;
            }
            sum += value(r[k]);
            ++taken;
        }
        return sum;
    };
    int m = 0, i = 0;
    sortBy(r, 32, fmaCmpFirst);
    // The side counts come from the five best by `first` alone; the next call passes null so that
    // they are not added to twice.
    const int a1 = fiveOf([](const FmaRating& x) { return x.first; }, &m, &i);
    sortBy(r, 32, fmaCmpSecond);
    const int b1 = fiveOf([](const FmaRating& x) { return x.second; }, nullptr, nullptr);
    sortBy(r, 32, fmaCmpThird);
    const int c1 = sumFirst(r, 3, [](const FmaRating& x) { return x.third; }, attacker);

    std::memset(o, 0, 6);
    // Integer averages with fixed divisors: two attackers at 90 and no third give 180 / 3 = 60,
    // which misses the limit of 81 below.
    const int a = a1 / 5, b = b1 / 5, c = c1 / 3;
    // Option 1 follows b < 81 in both branches, while options 0 and 5 also need a to reach 86.
    if (a >= 86) {
        o[0] = 1;
        o[1] = u8(b < 81);
        o[5] = u8(counted > 0);
    } else if (b < 81) {
        o[1] = 1;
    }
    o[4] = u8(c >= 81);
    // Options 2 and 3 exclude each other and may both stay 0: m = 3 with i = 1 fails the first
    // test, and their sum of 4 is not below 3.
    if (i >= 2 && m >= 2)
        o[3] = 1;
    else
        o[2] = u8(m + i < 3);
}

void fmaProposeMatch(FmaWork* w, u8* o) {
    // Until the file of overlay 37 is loaded, `o` is left exactly as it was.
    if (!w || !o || !fileIsDone(ovlGetFileId(kEngineOverlay))) return;
    std::memcpy(o, fmoOptValues(w->list), kFmaOptions);
    FmaRating r[32];
    u8 counted = 0;
    fmaRate(&w->data, 11, r, &counted);
    sortBy(r, 11, fmaCmpThird);
    int c1 = 0;
    // Bounded by 11, not 32, because just the first 11 entries were rated and sorted.
    for (int k = 0, taken = 0; k < 11 && taken < 3; ++k)
        if (attacker(r[k])) c1 += r[k].third, ++taken;
    // Resets the options this proposal decides; the others keep the values copied from the list.
    for (int k : {0, 1, 4, 5, 10, 11, 12}) o[k] = 0;
    o[4] = u8(c1 / 3 >= 71);
    o[5] = u8(counted > 0);

    TacticalRecord desc{};
    frmInit(&desc, w->side);
    frmLoadOrderAndBody(&desc, w->data.order, fmaCurrentLayout(&w->data));
    u8 levels[15];
    frmFill15(levels);
    // The answer sets one option out of the pairs 10/11 and 0/1. An answer outside 1 to 4 leaves
    // all four at 0.
    switch (gmoFormationAdvice(&desc, levels)) {
    case 4: o[11] = 1, o[10] = 0; break;
    case 3: o[10] = 1, o[11] = 0; break;
    case 2: o[1] = 1, o[0] = 0; break;
    case 1: o[0] = 1, o[1] = 0; break;
    default: break;
    }
    if (w->data.adviceFlag) {
        s32 found = 0;
        // The commit and option 12 depend on a successful search, so without a result the option
        // stays at its reset value.
        if (gmoSquadAdvice(&desc, levels, 0, 0, 1, &found)) {
            gmoSquadAdviceCommit(&desc);
            o[12] = 1;
        }
    }
}

// ---- option effects

void fmaClampDepth(u8* layout) {
    if (!layout) return;
    for (int s = 1; s <= 10; ++s) {
        const int l = line(layout[kLayCodes + s]);
        const int lo = l == 1 ? 2 : l == 2 ? 16 : 35, hi = l == 1 ? 15 : l == 2 ? 34 : 47;
        depth(layout, s) = u8(std::clamp(int(depth(layout, s)), lo, hi));
    }
}

void fmaDepthForward(FmaSideData* d, int f) {
    if (!d) return;
    u8* L = fmaLayout(d, f);
    const int n = countCodes(L, 17, 21);
    for (int s = 0; s < 11; ++s) {
        const int c = L[kLayCodes + s];
        L[kLaySupport + s] = support(c, n, {36, 38, 40});
        u8& ins = L[kLayInstr + s];
        // Cleared first, so a code in none of the lists below ends with no instruction.
        ins = 0;
        if (in(c, {10, 12, 14, 19, 26, 33, 38}))
            ins = 0x10;
        else if (in(c, {15, 18, 22, 24, 25, 29, 31, 32, 36, 37}))
            ins = 0x20;
        else if (in(c, {16, 20, 23, 27, 28, 30, 34, 35, 39, 40}))
            ins = 0x08;
        else if (c == 17)
            ins = n == 3 ? 0x20 : 0x10;
        else if (c == 21)
            ins = n == 3 ? 0x08 : 0x10;
    }
    for (int s = 1; s <= 10; ++s) {
        const int c = L[kLayCodes + s];
        switch (line(c)) {
        case 3: addDepth(L, s, 2, 47); break;
        case 2: {
            const int cat = category(c);
            // Category 5 gains 1, categories 6 and 8 nothing, the others 3. The cap of 34 keeps
            // the slot inside its band: 33 + 3 becomes 34.
            addDepth(L, s, cat == 5 ? 1 : cat == 6 || cat == 8 ? 0 : 3, 34);
            break;
        }
        case 1: addDepth(L, s, 0, 15); break;
        default: addDepth(L, s, 0, 47); break;
        }
    }
    fmaClampDepth(L);
}

void fmaDepthRoles(FmaSideData* d, int f) {
    if (!d) return;
    u8* L = fmaLayout(d, f);
    bool f1 = false, f2 = false;
    for (int s = 0; s < 11; ++s) {
        const int c = L[kLayCodes + s];
        // Both flags need the whole side scanned before the next loop, since the byte of an early
        // slot can depend on a code found in a later one.
        f1 = f1 || c == 8 || c == 9;
        f2 = f2 || in(c, {15, 16, 22, 23});
    }
    const int n = countCodes(L, 17, 21);
    for (int s = 0; s < 11; ++s) {
        const int c = L[kLayCodes + s];
        L[kLaySupport + s] = support(c, n, {29, 30, 36, 37, 38, 39, 40});
        u8& ins = L[kLayInstr + s];
        ins = 0;
        if (in(c, {1, 2, 3, 6, 7}))
            ins = f1 ? 0x44 : 0;
        else if (c >= 10 && c <= 14)
            ins = f2 ? 0x44 : 0;
        else if (c == 8)
            ins = 0x90;
        else if (c == 9)
            ins = 0x12;
        else if (in(c, {15, 18, 22, 25, 35, 40}))
            ins = 0x08;
        else if (in(c, {16, 20, 23, 27, 31, 36}))
            ins = 0x20;
        else if (in(c, {29, 30, 32, 33, 34, 37, 38, 39}))
            ins = 0x10;
        else if (c == 17)
            ins = n == 3 ? 0x08 : 0;
        else if (c == 21)
            ins = n == 3 ? 0x20 : 0;
    }
    for (int s = 1; s <= 10; ++s) {
        const int c = L[kLayCodes + s];
        const int cat = category(c);
        switch (line(c)) {
        case 3: addDepth(L, s, 1, 47); break;
        case 2: addDepth(L, s, cat == 6 ? 2 : cat == 8 ? 4 : 0, 34); break;
        // Category 4 gains 4 up to the top of its band, so depth 12 becomes 15 and not 16.
        case 1: addDepth(L, s, cat == 4 ? 4 : 0, 15); break;
        default: addDepth(L, s, 0, 47); break;
        }
    }
    fmaClampDepth(L);
}

void fmaAttackRuns(FmaSideData* d) {
    if (!d) return;
    u8* L = fmaCurrentLayout(d);
    for (int s = 1; s <= 10; ++s) {
        const int cat = category(L[kLayCodes + s]);
        if (cat != 9 && cat != 11 && cat != 12) continue;
        u8& ins = L[kLayInstr + s];
        // A byte with two bits set is not added to. It becomes 0x10 when neither bit lies in 0x38,
        // so 0x44 turns into 0x10 while 0x28 stays.
        if (__builtin_popcount(ins) != 2)
            ins = u8(ins + 0x10);
        else if (!(ins & 0x38))
            ins = 0x10;
    }
}

void fmaCentreForwards(FmaSideData* d, const u8* levels, int) {
    if (!d) return;
    u8* L = fmaCurrentLayout(d);
    int k = 0;
    for (int s = 1; s <= 10; ++s) k += category(L[kLayCodes + s]) == 12;
    auto forCodes = [&](std::initializer_list<int> lose, int point) {
        for (int s = 1; s <= 10; ++s) {
            const int c = L[kLayCodes + s];
            // The point code is tested first: that slot goes to the deepest value, 47, while slots
            // with a listed code drop back by 2.
            if (c == point) {
                L[kLayInstr + s] = 1;
                depth(L, s) = 47;
            } else if (in(c, lose)) {
                loseDepth(L, s, 2);
            }
        }
    };
    if (k == 2) {
        const LineupLevels lv{levels ? levels[0] : u8(2), levels ? levels[1] : u8(2)};
        int best = -1, kind = 0;
        bool found = false;
        // Starts at 1, so the player at order 0 is not considered. Order entries of 32 or more are
        // skipped because they index `members`.
        for (int i = 1; i < d->squadCount && i < 32; ++i) {
            const int m = d->order[i];
            if (m >= 32) continue;
            const FmaMember& mem = d->members[m];
            if (mem.status != 0 || !mem.fwdA || !mem.fwdB) continue;
            u8 block[72] = {};
            if (!fmoSquadPlayer(d, m, 0, block)) continue;
            AbilitySnapshot snap;
            mchFillAbilitySnapshot(&snap, block);
            const int score = sqaRateForCategory(lv, &snap, 12, mchFitnessFactor(mem.cond, mem.strain));
            // On a tie the earlier player stays, and since `best` starts at -1 a score of 0 still
            // counts.
            if (score <= best) continue;
            best = score;
            found = true;
            const bool s2 = pabCanPlaySide(block, 2) != 0, s1 = pabCanPlaySide(block, 1) != 0;
            // Without side 2 the kind is 1, with side 2 alone it is 2. A player able to do both
            // takes the opposite of the best player he displaces: after kind 2 he becomes 1. With
            // nobody before him it is 0.
            kind = !s2 ? 1 : !s1 ? 2 : kind == 1 ? 2 : kind == 2 ? 1 : 0;
        }
        if (found) {
            // Kind 0 shares the branch of kind 2, with code 40 as the point.
            if (kind == 1)
                forCodes({29, 30, 37, 39, 40}, 36);
            else
                forCodes({29, 30, 36, 37, 39}, 40);
        }
    } else if (k != 0) {
        // Reached with one forward of category 12 or with three or more; no player is rated here,
        // and code 38 is the point.
        forCodes({29, 30, 36, 37, 39, 40}, 38);
    }
    fmaClampDepth(L);
}

void fmaLineSwitch(u8* L, int on) {
    if (!L) return;
    FormationShape shape;
    frmShapeFromBody(&shape, L);
    const int c2 = shape.count[2], c3 = shape.count[3];
    // Marks recoded slots, which stops a second recode of the same slot and tells placeChanged
    // which ones to place again.
    bool changed[11] = {};
    auto recode = [&](int from, int to) {
        for (int s = 1; s <= 10; ++s)
            if (L[kLayCodes + s] == from && !changed[s]) L[kLayCodes + s] = u8(to), changed[s] = true;
    };
    auto place = [&](auto wanted) {
        // The shape is read again because the codes have changed since the one taken at the top.
        frmShapeFromBody(&shape, L);
        for (int s = 1; s <= 10; ++s)
            if (wanted(s)) frmPlaceSlot(L, s, &shape);
    };
    auto placeChanged = [&] { place([&](int s) { return changed[s]; }); };
    if (on) {
        // Switching on does nothing when count[2] is already above 0, and switching off does
        // nothing when it is 0, so repeating a call is harmless.
        if (c2 != 0) return;
        if (c3 == 1 || c3 == 3 || c3 == 5) {
            recode(3, 4);
        } else {
            recode(1, 3);
            recode(7, 4);
        }
        placeChanged();
        return;
    }
    if (c2 == 0) return;
    // Reverses the 1 to 3 and 7 to 4 recoding made when switching on.
    if (c3 == 1) {
        recode(3, 1);
        recode(4, 7);
        placeChanged();
        return;
    }
    // Just the first slot with code 4 is turned into 3.
    for (int s = 1; s <= 10; ++s)
        if (L[kLayCodes + s] == 4) {
            L[kLayCodes + s] = 3;
            break;
        }
    // Runs before the placing, which picks its slots by the category of the codes as they then
    // stand.
    sqaAssignLineCodesRecord(L);
    place([&](int s) { return category(L[kLayCodes + s]) == 3; });
}
