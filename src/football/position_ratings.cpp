/*
 * Turns position codes into categories and lines, and a packed ability block into aptitude levels,
 * side factors and skill ratings, using tables and integer arithmetic. A code from 0 to 40 reduces
 * to a category from 0 to 12, and the block's aptitude bits then give a level for that category,
 * directly or through a related one. The skill ratings are worked out apart from position, and
 * each can add its weight to a running total so that a sum may be set against the weights behind
 * it. Nothing here keeps state or writes to the block.
 */
#include "football/position_ratings.h"

#include "match/match_players.h"

#include <initializer_list>

namespace {

constexpr u8 kCategory[41] = {0, 3, 3, 3, 2, 1, 3, 3, 4, 4, 5, 5, 5, 5, 5, 6, 6, 7, 7, 7, 7,
                              7, 8, 8, 9, 9, 9, 9, 9, 10, 10, 11, 11, 11, 11, 11, 12, 12, 12, 12, 12};
constexpr u8 kLabel[41] = {0, 1, 1, 1, 2, 3, 1, 1, 4, 5, 6, 6, 6, 6, 6, 7, 8, 9, 9, 9, 9,
                           9, 10, 11, 12, 12, 12, 12, 12, 13, 14, 15, 15, 15, 15, 15, 16, 16, 16, 16, 16};

struct Affinity {
    // Number of pairs in use. The unused tail is zero and 0 is itself a category, so a search has
    // to stop at n.
    u8 n;
    u8 cat[6], level[6];
};
// Each list runs from the highest level down because pabCategoryLevel takes the first category the
// player has. An entry out of order would hide a better one.
constexpr Affinity kAffinity[13] = {
    {0, {}, {}},
    {3, {2, 3, 5}, {8, 8, 5}},
    {2, {3, 5}, {8, 5}},
    {3, {2, 5, 4}, {8, 5, 2}},
    {3, {6, 8, 3}, {7, 4, 2}},
    {4, {7, 2, 3, 9}, {7, 6, 6, 4}},
    {4, {4, 8, 7, 10}, {7, 7, 4, 2}},
    {5, {5, 9, 11, 6, 8}, {7, 7, 4, 4, 2}},
    {6, {6, 10, 4, 9, 7, 11}, {7, 6, 4, 4, 2, 2}},
    {5, {11, 7, 12, 5, 8}, {7, 7, 5, 4, 4}},
    {4, {8, 12, 6, 11}, {6, 6, 2, 2}},
    {5, {9, 12, 7, 8, 10}, {7, 7, 4, 2, 2}},
    {3, {11, 10, 9}, {7, 6, 5}},
};

// Registered position (row) against category: 1 for the neighbours listed, 2 on the diagonal.
constexpr u16 kBonusOnes[13] = {
    0,
    1 << 2 | 1 << 3 | 1 << 4,
    1 << 1 | 1 << 3 | 1 << 4,
    1 << 1 | 1 << 2 | 1 << 4,
    1 << 1 | 1 << 2 | 1 << 3 | 1 << 6,
    1 << 6 | 1 << 7 | 1 << 8 | 1 << 9,
    1 << 4 | 1 << 5 | 1 << 7 | 1 << 8,
    1 << 5 | 1 << 6 | 1 << 8 | 1 << 9,
    1 << 5 | 1 << 6 | 1 << 7 | 1 << 9 | 1 << 10,
    1 << 5 | 1 << 6 | 1 << 7 | 1 << 8 | 1 << 11,
    1 << 8 | 1 << 11 | 1 << 12,
    1 << 8 | 1 << 9 | 1 << 10 | 1 << 12,
    1 << 10 | 1 << 11,
};

// Row and column can't be swapped: row 11, column 8 gives 1, but row 8, column 11 gives 0. The row
// must lie in 0 to 12, which the caller checks.
int bonus(int row, int col) { return row == col ? 2 : (kBonusOnes[row] >> col) & 1; }

// As pabCanPlaySide reads it, 0 ties the side to the strong foot, 1 to the opposite foot, 2 allows
// both sides and 3 fits neither.
int sidePref(const u8* b) { return b[29] >> 6; }
int strongFoot(const u8* b) { return b[0] & 1; }

bool inList(int code, std::initializer_list<int> list) {
    for (int c : list)
        if (c == code) return true;
    return false;
}

// Ratings built from flags alone reach their weight with every flag set: rating 11 gives 15 * 2 +
// 25 = 55.
constexpr u16 kWeights[26] = {300, 100, 200, 115, 200, 15, 250, 275, 220, 220, 100, 55,  370,
                              15,  20,  330, 180, 250, 300, 25, 480, 200, 15,  15,  140, 825};

}  // namespace

int pabPositionCategory(int code) { return code >= 0 && code <= kMaxPositionCode ? kCategory[code] : 0; }
int pabPositionLabel(int code) { return code >= 0 && code <= kMaxPositionCode ? kLabel[code] : 0; }
// The same grouping as kCategory followed by pabRegisteredLine, so the two must change together.
// There is no range check: codes outside 0 to 40 end up as 3.
int pabPositionLine(int code) {
    if (code == 0) return 0;
    if (code >= 1 && code <= 9) return 1;
    if (code >= 10 && code <= 28) return 2;
    return 3;
}
int pabRegisteredLine(int r) { return r <= 0 ? 0 : r <= 4 ? 1 : r <= 9 ? 2 : 3; }

// Category c has its bit at the top of byte c + 1, except 0, which uses byte 2. That is where
// category 1 would fall, so category 1 never has an aptitude of its own.
int pabPositionAptitude(const u8* b, int c) {
    if (!b || c == 1 || c < 0 || c > 12) return 0;
    return (c == 0 ? b[2] : b[c + 1]) >> 7;
}

int pabPositionCount(const u8* b) {
    int n = 0;
    for (int c = 0; c <= 12; ++c) n += pabPositionAptitude(b, c);
    return n;
}

// Own aptitude gives 9, otherwise the best related category decides. For category 5, a player with
// only 3 and 9 gets 6, from 3. Category 0 has no relatives, so it gives 9 or 0.
int pabCategoryLevel(const u8* b, int c) {
    if (c < 0 || c > 12) return 0;
    if (pabPositionAptitude(b, c)) return 9;
    const Affinity& a = kAffinity[c];
    for (u32 i = 0; i < a.n; ++i)
        if (pabPositionAptitude(b, a.cat[i])) return a.level[i];
    return 0;
}

int pabAptitudeLevel(const u8* b, int c) {
    int l = pabCategoryLevel(b, c);
    auto any = [&](std::initializer_list<int> cats) {
        for (int k : cats)
            if (pabPositionAptitude(b, k)) return true;
        return false;
    };
    // Any aptitude in the same line lifts a weak level to 4, even where the affinity table gives
    // less or nothing.
    if (l < 4) {
        if (c >= 1 && c <= 4 && any({2, 1, 3, 4})) l = 4;
        else if (c >= 5 && c <= 9 && any({5, 6, 8, 7, 9})) l = 4;
        else if (c >= 10 && c <= 12 && any({12, 11, 10})) l = 4;
    }
    // Only a full 9 earns the bonus, so results reach 11 when the category is also the registered
    // one. The registered position is four bits wide and can hold 13 to 15, which have no table
    // row.
    if (l == 9 && c >= 0 && c <= 12 && b) {
        const int r = b[1] >> 4;
        if (r <= 12) l += bonus(r, c);
    }
    return l;
}

int pabCodeLevel(const u8* b, int code) {
    int l = pabCategoryLevel(b, pabPositionCategory(code));
    if (!b) return l;
    const int s = sidePref(b), f = strongFoot(b);
    // Halving rounds down, so a 9 on the wrong side becomes 4.
    if (inList(code, {8, 15, 22, 29}) && ((s == 0 && f == 0) || (s == 1 && f == 1))) l /= 2;
    if (inList(code, {9, 16, 23, 30}) && ((s == 0 && f == 1) || (s == 1 && f == 0))) l /= 2;
    return l;
}

int pabCanPlaySide(const u8* b, int side) {
    if (!b) return 0;
    const int s = sidePref(b), f = strongFoot(b);
    if (side == 1) return (s == 0 && f == 1) || (s == 1 && f == 0) || s == 2;
    if (side == 2) return (s == 0 && f == 0) || (s == 1 && f == 1) || s == 2;
    return 1;
}

// Returns a percentage; ratings outside both groups and codes in none of the four lists stay at
// 100. Strict codes can drop all the way, while lean codes lose a fifth as much.
int pabSideFactor(const u8* b, int code, int n) {
    const bool groupA = inList(n, {5, 8, 9, 10}), groupB = inList(n, {12, 13, 14, 16});
    if (!b || (!groupA && !groupB)) return 100;
    const bool strict1 = inList(code, {8, 15, 18, 22, 25, 29, 32, 37});
    const bool strict2 = inList(code, {9, 16, 20, 23, 27, 30, 34, 39});
    const bool lean1 = inList(code, {10, 17, 24, 31, 36});
    const bool lean2 = inList(code, {14, 21, 28, 35, 40});
    if (!strict1 && !strict2 && !lean1 && !lean2) return 100;
    const bool strict = strict1 || strict2;
    if (strict && pabCanPlaySide(b, strict1 ? 1 : 2)) return 100;
    const int d = strict1 || lean1 ? 1 : 0;
    int a = 7, c = 7;
    // The two three-bit values count only when the strong foot is the other one; otherwise both
    // stay at their top value of 7, which yields 100.
    if (strongFoot(b) == 1 - d) {
        a = (b[29] >> 3) & 7;
        c = (b[28] >> 3) & 7;
    }
    const int pa = 100 * a / 7, pb = 100 * c / 7;
    // With a = 5 and c = 6, pa is 71 and pb 85, so group A gives 60 and group B 80. A lean code
    // turns those into 92 and 96.
    const int v = groupA ? pa * pb / 100 : pa * pb / 200 + 50;
    return strict ? v : 100 - (100 - v) / 5;
}

// The weight is added to *total, not stored, so the caller must start it at zero.
int pabRating(const AbilitySnapshot& s, int n, u32* total) {
    // Only ratings 0-25 exist: any other gives nothing and weighs nothing.
    if (n < 0 || n > 25) return 0;
    const u8* b = s.bytes;
    // A byte holds two separate fields, a value in the low seven bits and a flag in the top one,
    // so neither may be read without its mask or shift.
    auto v = [b](int k) { return int(b[k] & 0x7f); };
    auto f = [b](int k) { return int(b[k] >> 7); };
    auto bit = [b](int k, int i) { return int(b[k] >> i & 1); };
    const int s36 = int(s.packed >> 2 & 0x7f);
    const int b35 = b[35] >> 2 & 3;
    if (total) *total += kWeights[n];
    switch (n) {
    // Rating 6 scaled from a weight of 250 to one of 300.
    case 0: return ((v(4) + 1) / 2 + v(2) + v(25) + 2) * 300 / 250;
    case 1: return v(5) + 1;
    case 2: return v(24) + v(9) + 2;
    case 3: return (v(2) + v(4) + v(9) + v(24) + v(10) + 5) / 5 + 5 * b35 + 10 * f(17);
    case 4: return v(6) + v(7) + 2;
    case 5: return 15 * f(27);
    case 6: return (v(4) + 1) / 2 + v(2) + v(25) + 2;
    case 7: return 5 * (bit(33, 5) + b35 + f(17)) + 10 * f(16) + v(11) + v(10) + (v(9) + 1) / 2 + 2;
    case 8: return (v(9) + 1) / 5 + v(12) + v(13) + 2;
    case 9: return (v(9) + 1) / 5 + v(14) + v(15) + 2;
    case 10: return v(20) + 1;
    case 11: return 15 * (f(21) + bit(30, 0)) + 25 * f(20);
    case 12:
        return 5 * (f(22) + f(19) + f(18)) + v(16) + v(17) + v(18) + (v(9) + 1) / 5 + (v(10) + 1) / 5 + 15 * f(23) + 3;
    case 13: return 15 * f(26);
    case 14: return 5 * (f(23) + f(22)) + 10 * bit(33, 5);
    case 15: return 15 * (f(19) + f(18)) + v(22) + s36 / 2 + v(21) + 66;
    case 16: return ((v(7) + 1) / 2 + v(21) + v(8) + 2) / 2 + 25 * f(22) + 20 * f(18) + 10 * bit(30, 0);
    case 17:
        return ((v(12) + 1) / 2 + (v(9) + 1) / 2 + v(2) + v(24) + 2) / 3 + 10 * (bit(30, 0) + f(15)) + 30 * f(24) +
               v(4) + 1;
    case 18: return 300 * f(24);
    case 19: return (v(17) + 1) / 4;
    case 20: return 15 * (bit(30, 4) + bit(30, 3)) + (3 * v(4) + 3) / 2 + 2 * v(3) + v(8) + 3;
    case 21: return s36 / 2 + v(22) + 65;
    case 22: return 15 * bit(30, 2);
    case 23: return 15 * bit(30, 5);
    case 24: return (v(23) + 1) / 2 + (v(24) + 1) / 2 + (v(9) + 1) / 4 + 15 * bit(30, 0);
    // Only rating 25 gets here. h works as a percentage on the bracketed sum: a stored 49 makes h
    // 50 and halves it, while s36 and the constant are added unscaled.
    default: {
        const int h = v(27) + 1;
        return (25 * (bit(30, 6) + bit(30, 7) + bit(30, 5)) + v(8) + v(3) + v(22) + (v(7) + 1) / 2 + 3) * h / 100 +
               s36 + 2 * h + 128;
    }
    }
}

// Bit n of the mask selects rating n, and bits above 25 are ignored. An empty mask gives a weight
// of 0, so check before dividing by it.
int pabSumRatings(const AbilitySnapshot& s, u32 mask, u32* out) {
    u32 total = 0;
    int sum = 0;
    for (int n = 0; n < 26; ++n)
        if (mask >> n & 1) sum += pabRating(s, n, &total);
    if (out) *out = total;
    return sum;
}

// Weighted means whose divisor is the sum of the factors, as in 1 + 3 = 4, so results stay on the
// scale of the stored values.
f32 pabSummaryValue(const u8* b, int n) {
    if (!b) return 0.0f;
    auto v = [b](int k) { return int(b[k] & 0x7f); };
    switch (n) {
    case 0: return f32(v(16) + 3 * v(2)) / 4.0f;
    case 1: return f32(6 * v(24) + 5 * v(10) + 2 * v(12) + 2 * v(14) + v(16) + v(19) + v(20)) / 18.0f;
    case 2: return f32(v(5));
    case 3: return f32(v(3));
    case 4: return f32(4 * v(4) + 2 * v(17) + v(22)) / 7.0f;
    case 5: return f32(v(6) + 2 * v(7) + v(8) + 2 * v(11)) / 6.0f;
    default: return 0.0f;
    }
}
