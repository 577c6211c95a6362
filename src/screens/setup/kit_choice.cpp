/*
 * Chooses the kits of both sides, the goalkeepers and the officials by comparing colours. Colours
 * are measured by their distance in Lab space, which gives a score from 0 to 100, or are reduced
 * to a class of a fixed reference palette and looked up in a clash table. kitChooseAll drives it:
 * the outfield choice comes first, since the side colours, goalkeeper kits and officials' kit read
 * it back from the match set-up. The two side colours and the winter flag stay in file state for
 * the getters at the end.
 */
#include "screens/setup/kit_choice.h"

#include "competition/mode_blocks.h"
#include "football/database.h"
#include "players/kit_blocks.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cmath>

namespace {
// Splits 0xRRGGBB with full alpha: 0x92E5F7 becomes 146, 229, 247, 255.
constexpr KitRgba rgb(u32 v) { return {u8(v >> 16), u8(v >> 8), u8(v), 255}; }
}  // namespace

// The position in this table is the number used by kEntryClass and kClash, so entries cannot be
// moved or inserted without renumbering both.
const KitRgba kitRefColors[kKitRefColours] = {
    rgb(0xFFFFFF), rgb(0xBEBEBE), rgb(0x8C8C8C), rgb(0x505050), rgb(0x000000),
    rgb(0x92E5F7), rgb(0x30C9E9), rgb(0x0091B2), rgb(0x00596F), rgb(0x002E38),
    rgb(0x92D3F8), rgb(0x30A4EA), rgb(0x117FC2), rgb(0x00436F), rgb(0x002138),
    rgb(0x90B9F5), rgb(0x2F76E7), rgb(0x0042B0), rgb(0x00286C), rgb(0x001535),
    rgb(0xC191F6), rgb(0x832FE8), rgb(0x4F00AF), rgb(0x31006D), rgb(0x180035),
    rgb(0xE686EA), rgb(0xF550FA), rgb(0xAB02B2), rgb(0x77007C), rgb(0x400043),
    rgb(0xF691B1), rgb(0xE82F68), rgb(0xC11047), rgb(0x90002D), rgb(0x4D0017),
    rgb(0xFD5A5A), rgb(0xE91313), rgb(0xBE0000), rgb(0x830000), rgb(0x460000),
    rgb(0xFD9059), rgb(0xE95B11), rgb(0xBE4000), rgb(0x832C00), rgb(0x311100),
    rgb(0xF7BD83), rgb(0xE98314), rgb(0xBE6200), rgb(0x854501), rgb(0x462501),
    rgb(0xF6E582), rgb(0xE9CD13), rgb(0xC0A500), rgb(0x847000), rgb(0x463D00),
    rgb(0xD4F882), rgb(0xACE914), rgb(0x86BF00), rgb(0x5E8401), rgb(0x344800),
    rgb(0xA8F681), rgb(0x5BEA11), rgb(0x36A000), rgb(0x216200), rgb(0x113200),
    rgb(0x5AFDC5), rgb(0x06DA91), rgb(0x00A068), rgb(0x006241), rgb(0x003121),
    rgb(0xF090B0), rgb(0xC8C088), rgb(0x303080),
};

namespace {
// The class of each reference entry (itself a reference entry).
constexpr u8 kEntryClass[kKitRefColours] = {
    0,  3,  3,  3,  3,  6,  6,  6,  7,  3,  11, 11, 11, 12, 3,  16, 16, 17, 17, 3,  21, 21, 21, 22, 3,
    26, 26, 26, 28, 28, 31, 31, 31, 33, 33, 36, 36, 36, 37, 37, 41, 41, 41, 43, 43, 46, 46, 46, 48, 48,
    51, 51, 51, 53, 53, 56, 56, 56, 58, 58, 61, 61, 61, 62, 62, 66, 66, 66, 67, 67, 70, 71, 72,
};

// The clash table: the first classes of a row, the second classes that clash
// with them, and the class shown instead. Lists end at 0xff.
struct ClashRow {
    // One or two first classes share a row; 0xff fills an unused place and cannot match, because
    // clashValue checks the range beforehand.
    u8 firsts[2];
    u8 g;
    u8 seconds[20];
};
constexpr u8 E = 0xff;
constexpr ClashRow kClash[] = {
    {{0, E}, 3, {0, 71, E}},
    {{3, E}, 0, {3, 4, E}},
    {{4, E}, 6, {3, 7, 17, 22, 38, 43, 67, 72, E}},
    {{6, E}, 0, {6, 7, 11, 12, 16, 17, 21, 22, 66, 67, 72, E}},
    {{7, E}, 0, {6, 7, 11, 12, 16, 17, 21, 22, 66, 67, 72, 4, E}},
    {{11, 12}, 0, {6, 7, 11, 12, 16, 17, 26, 28, 66, 67, 72, E}},
    {{16, 21}, 0, {6, 7, 11, 12, 16, 17, 21, 22, 26, 28, 72, E}},
    {{17, 22}, 0, {6, 7, 11, 12, 16, 17, 21, 22, 26, 28, 72, 4, E}},
    {{26, 28}, 0, {6, 7, 11, 12, 16, 17, 26, 28, 31, 33, 36, 37, 41, 43, 46, 48, 70, 72, E}},
    {{31, 33}, 0, {26, 28, 31, 33, 36, 37, 46, 48, 70, E}},
    {{36, 37}, 0, {28, 31, 33, 36, 37, 41, 43, 46, 48, E}},
    {{38, E}, 0, {4, E}},
    {{41, E}, 0, {26, 28, 36, 37, 41, 43, 46, 48, 51, 53, E}},
    {{43, E}, 0, {36, 37, 41, 43, 46, 48, 53, 4, E}},
    {{46, 48}, 0, {26, 28, 31, 33, 36, 37, 41, 43, 46, 48, 51, 53, 56, 58, E}},
    {{51, 53}, 0, {41, 46, 48, 51, 53, 56, 58, 61, 62, 71, E}},
    {{56, 58}, 0, {6, 7, 46, 48, 51, 53, 56, 58, 61, 62, 66, 67, 71, E}},
    {{61, 62}, 0, {6, 7, 51, 53, 56, 58, 61, 62, 66, 67, E}},
    {{66, 67}, 0, {6, 7, 11, 12, 56, 58, 61, 62, 66, 67, E}},
    {{70, E}, 53, {61, 62, 66, 67, 70, E}},
    {{71, E}, 0, {0, 51, 53, 56, 58, E}},
    {{72, E}, 0, {3, 6, 7, 11, 12, 15, 16, 20, 21, E}},
};

// Has no length check, so a list without its 0xff would be read past its end.
bool listHas(const u8* list, int v) {
    for (; *list != E; ++list)
        if (*list == v) return true;
    return false;
}

// The scored distance: raw distances up to 30 count as 0 here.
float D(const KitRgba& a, const KitRgba& b) { return kitLabDistance(a, b, 0); }

// The clash value of a pair: 255 when the second class may stand by the first.
int clashValue(int first, int second) {
    if (first < 0 || first >= kKitRefColours || second < 0 || second >= kKitRefColours) return 255;
    for (const ClashRow& row : kClash) {
        // The first row that names the class decides. A second class missing from its list is
        // accepted, except for first class 4, which goes on to the distance test below.
        if (row.firsts[0] != first && row.firsts[1] != first) continue;
        if (listHas(row.seconds, second)) return row.g;
        if (first != 4) return 255;
        break;
    }
    // Colours scoring under 10 clash. The substitute is entry 0, white, unless the first colour is
    // itself close to white, which gives 3.
    if (D(kitRefColors[first], kitRefColors[second]) < 10.0f) return D(kitRefColors[first], kitRefColors[0]) > 10.0f ? 0 : 3;
    return 255;
}

KitRgba gSideColour[2] = {};
u8 gWinter = 0;

u16 teamOf(int side) { return mstSetup()->teamId[side & 1]; }
// Bit 0 picks the outfield kit and bit 1 the kit for the slot 5 colour, so a stored 63 selects the
// second kit for both.
int outfieldBit(int side) { return mstSetup()->sideKitChoice[side & 1] & 1; }
int slot5Bit(int side) { return mstSetup()->sideKitChoice[side & 1] >> 1 & 1; }
KitRgba colourOf(int side, int kind, int second) {
    KitRgba c{};
    kitTeamColors(&c, teamOf(side), kind, second);
    return c;
}
// Teams 128 and 129 count as a pair although their numbers differ.
bool pairedBases() {
    const TeamId a = dbBaseTeamId(teamOf(0)), b = dbBaseTeamId(teamOf(1));
    return a == b || (a == 128 && b == 129) || (a == 129 && b == 128);
}
bool fixedKits() {
    switch (gwbGameMode()) {
    case GAME_MODE_CAREER:
        // Without a block the answer is false, so the kits are chosen automatically.
        if (const u8* a = mdaBlock()) return a[7738] & 1;
        return false;
    case GAME_MODE_CUP: case GAME_MODE_LEAGUE: case GAME_MODE_CAREER_LEAGUE: case GAME_MODE_COMPETITION:
        if (const u8* b = mdbBlock()) return b[18294] & 1;
        return false;
    default: return true;   // the set-up screens chose
    }
}
}  // namespace

float kitScoreOfDistance(float d) {
    if (d <= 30.0f) return 0.0f;
    if (d >= 100.0f) return 100.0f;
    // Stretches 30 to 100 over 0 to 100: a distance of 65 gives 1.4285 * 35, about 50.
    return std::min(1.4285f * (d - 30.0f), 100.0f);
}

float kitLabDistance(const KitRgba& ca, const KitRgba& cb, int raw) {
    float lab[2][3];
    const KitRgba* in[2] = {&ca, &cb};
    for (int i = 0; i < 2; ++i) {
        // Undoes the display gamma with a plain power of 2.2, then goes through XYZ, scaled by a
        // white point, to Lab.
        const float R = std::pow(in[i]->r / 255.0f, 2.2f), G = std::pow(in[i]->g / 255.0f, 2.2f),
                    B = std::pow(in[i]->b / 255.0f, 2.2f);
        const float X = 100.0f * (0.3933f * R + 0.3651f * G + 0.1903f * B);
        const float Y = 100.0f * (0.2123f * R + 0.7010f * G + 0.0858f * B);
        const float Z = 100.0f * (0.0182f * R + 0.1117f * G + 0.9570f * B);
        const float fX = std::cbrt(X / 95.045f), fY = std::cbrt(Y / 100.0f), fZ = std::cbrt(Z / 108.892f);
        lab[i][0] = 116.0f * fY - 16.0f;
        lab[i][1] = 500.0f * (fX - fY);
        lab[i][2] = 200.0f * (fY - fZ);
    }
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        // Truncation drops the fraction, so a component that differs by less than 1 adds nothing
        // and 2.9 counts as 2.
        const float d = std::fabs(std::trunc(lab[0][k] - lab[1][k]));
        sum += std::pow(d, 2.0f);
    }
    const float d = std::pow(sum, 0.5f);
    return raw ? d : kitScoreOfDistance(d);
}

int kitColorClass(const KitRgba& c) {
    float best = 1000.0f;
    int entry = 0;
    for (int i = 0; i < kKitRefColours; ++i) {
        // These four entries are never the nearest match, though they remain in the table so that
        // the numbering holds.
        if (i == 5 || i == 10 || i == 15 || i == 20) continue;
        // Uses the raw distance, because the score is 0 for everything within 30 and could not
        // tell close entries apart.
        const float d = kitLabDistance(kitRefColors[i], c, 1);
        if (d < best) {
            best = d;
            entry = i;
        }
    }
    // The nearest entry is folded into its class: pure black matches entry 4 and returns class 3.
    return kEntryClass[entry];
}

// Returns `second` when it may stand by `first`, otherwise the row's substitute. With alternatives
// on, one that passes replaces the substitute, and altB wins over altA because it is tested last.
int kitClassClash(int first, int second, int altA, int altB, int useAlternatives) {
    const int g = clashValue(first, second);
    if (g == 255) return second;
    int result = g;
    if (useAlternatives == 1) {
        if (clashValue(first, altA) == 255) result = altA;
        if (clashValue(first, altB) == 255) result = altB;
    }
    return result;
}

void kitTeamColors(KitRgba* out, u16 team, int kind, int second) {
    if (!out) return;
    *out = KitRgba{};
    // Kinds 0 to 2 read kit 1 or 3, kind 3 reads kit 0 or 2; `second` picks the later number.
    const int kit = kind <= 2 ? (second ? 3 : 1) : kind == 3 && second ? 2 : 0;
    KitRgba c{};
    // Has a side effect: the colour read lands in `c`, which the callers below then take.
    auto has = [&](int slot, int list) { return aprGetKitColour(&c.r, team, kit, slot, list) == 1; };
    // The main slot: the first of these that applies.
    int mainSlot = -1;
    KitRgba mainColour{};
    const struct { int slot, list; } mains[] = {{3, 2}, {4, 2}, {3, -1}, {0, 0}, {3, 1}, {4, 1}};
    for (auto m : mains) {
        // List -1 needs list 1 of slots 3 and 4 both; slot 3 is then read again so that `c` holds
        // its colour and not that of slot 4.
        const bool ok = m.list == -1 ? has(3, 1) && has(4, 1) && has(3, 1) : has(m.slot, m.list);
        if (ok) {
            mainSlot = m.slot;
            mainColour = c;
            break;
        }
    }
    if (kind == 0) {
        *out = mainColour;
        return;
    }
    if (kind == 2) {
        if (has(5, 0)) *out = c;
        return;
    }
    const struct { int slot, list; } seconds[] = {{3, 2}, {4, 2}, {0, 0}, {3, 0}, {4, 0}, {2, 0}};
    for (auto s : seconds) {
        // Skips the slot that gave the main colour, so the second colour comes from elsewhere
        // where possible. Kinds 1 and 3 share this search.
        if (s.slot == mainSlot) continue;
        if (has(s.slot, s.list)) {
            *out = c;
            return;
        }
    }
    // Slot 0 is the last resort even when it was the main slot; if that fails too, the output
    // stays zeroed.
    if (has(0, 0)) *out = c;
}

s16 kitPairScore(int kit0, int kit1) {
    const KitRgba M0 = colourOf(0, 0, kit0), S0 = colourOf(0, 1, kit0), F0 = colourOf(0, 2, kit0);
    const KitRgba M1 = colourOf(1, 0, kit1), S1 = colourOf(1, 1, kit1), F1 = colourOf(1, 2, kit1);
    // Truncates to int twice, once before the third term, so folding it into one expression can
    // change a score by 1.
    auto row = [](float a, float b, float c, float wa, float wb, float wc) {
        int r = int(wa * a + wb * b);
        return int(float(r) + wc * c);
    };
    const int R0 = row(D(M0, M1), D(M0, S1), D(M0, F1), 0.6f, 0.2f, 0.2f);
    const int R1 = row(D(S0, M1), D(S0, S1), D(S0, F1), 0.6f, 0.2f, 0.2f);
    const int R2 = row(D(F0, M1), D(F0, S1), D(F0, F1), 0.4f, 0.2f, 0.4f);
    int score = int(0.6f * float(R0) + 0.25f * float(R1) + 0.15f * float(R2));
    const int t = int(D(M0, M1));
    // Close main colours cost between 31 and 40 points: t = 9 takes 31, t = 0 takes 40.
    if (t < 10) score -= 40 - t;
    // Distant main colours earn 10 points at t = 40, rising to 20 from t = 50 on.
    if (t >= 40) score += std::min(t, 50) - 30;
    for (float d : {D(M0, S1), D(S0, M1)})
        if (d < 10.0f) score -= d < 5.0f ? 30 : 20;
    const int u = int(D(F0, F1));
    if (u < 6) score -= 10;
    if (u >= 40) score += std::min(u, 50) - 45;
    if (D(M0, F1) < 10.0f) score -= 5;
    if (D(F0, M1) < 10.0f) score -= 5;
    return s16(std::clamp(score, 0, 100));
}

void kitChooseOutfieldKits() {
    u8* k = mstSetup()->sideKitChoice;
    k[0] = k[1] = 0;
    const int S00 = kitPairScore(0, 0), S01 = kitPairScore(0, 1), S10 = kitPairScore(1, 0), S11 = kitPairScore(1, 1);
    bool colourTest = false;
    // Side 0 keeps its first kit if either pairing scores above 9, and side 1 takes the better
    // one. Scores of 20 and 30 give side 1 its second kit, while 40 and 60 leave both on the
    // first, since S00 is above 35.
    if (S00 > 9 || S01 > 9) {
        k[1] = S00 < S01 ? 63 : 0;
        k[0] = 0;
        if (S00 > 35) k[0] = k[1] = 0;
    } else if (S10 < S11) {
        if (S11 >= 11) k[0] = k[1] = 63;
        else colourTest = true;
    } else if (S10 >= 11) {
        k[0] = 63;
        k[1] = 0;
    } else colourTest = true;
    // No pairing scored well enough: side 0 stays on its first kit and side 1 wears the one whose
    // main colour lies further from it.
    if (colourTest) {
        const KitRgba m0 = colourOf(0, 0, 0);
        const int d1 = int(D(m0, colourOf(1, 0, 0))), d2 = int(D(m0, colourOf(1, 0, 1)));
        k[0] = 0;
        k[1] = d1 < d2 ? 63 : 0;
    }
    // Overrides the scores, so two teams of one base wear different kits.
    if (pairedBases()) {
        k[0] = 0;
        k[1] = 63;
    }
}

void kitChooseKeeperKits(u8* keeper) {
    for (int side = 0; side < 2; ++side) {
        const KitRgba other = colourOf(side ^ 1, 0, outfieldBit(side ^ 1));
        const int d1 = int(D(colourOf(side, 3, 0), other)), d2 = int(D(colourOf(side, 3, 1), other));
        // 56 sets bits 3 to 5, the goalkeeper's part of the choice. It needs the first kit to
        // score under 20 and the second to be further off: 12 against 45 switches, 25 against 45
        // does not.
        keeper[side] = d1 < d2 && d1 < 20 ? 56 : 0;
    }
    // For one base team, the first goalkeeper follows his side's outfield bit and the other takes
    // the opposite kit, so the two differ.
    if (dbBaseTeamId(teamOf(0)) == dbBaseTeamId(teamOf(1))) {
        const bool second = outfieldBit(0);
        keeper[0] = second ? 56 : 0;
        keeper[1] = second ? 0 : 56;
    }
}

void kitSideColors() {
    int M[2], S[2], F[2];
    for (int s = 0; s < 2; ++s) {
        M[s] = kitColorClass(colourOf(s, 0, outfieldBit(s)));
        S[s] = kitColorClass(colourOf(s, 1, outfieldBit(s)));
        F[s] = kitColorClass(colourOf(s, 2, slot5Bit(s)));
    }
    int c0 = M[0], c1 = kitClassClash(M[0], M[1], S[1], F[1], 1);
    // Side 1 could not show its main colour. The test is repeated with side 1 leading; if that
    // fails, side 0 tries its second colour. When neither works, side 1 keeps the substitute.
    if (c1 != M[1]) {
        if (kitClassClash(M[1], M[0], S[0], F[0], 1) == M[0]) c1 = M[1];
        else if (kitClassClash(M[1], S[0], M[0], F[0], 0) == S[0]) {
            c0 = S[0];
            c1 = M[1];
        }
    }
    gSideColour[0] = kitRefColors[c0];
    gSideColour[1] = kitRefColors[c1];
}

int kitPickRefereeKit(const KitRgba& m0, const KitRgba& s0, const KitRgba& f0, const KitRgba& m1, const KitRgba& s1,
                      const KitRgba& f1) {
    // Red sits in the low five bits and the top bit is ignored: 0x801F gives 248, 0, 0.
    auto of555 = [](u16 v) { return KitRgba{u8((v & 31) << 3), u8((v >> 5 & 31) << 3), u8((v >> 10 & 31) << 3), 255}; };
    const TeamId b0 = dbBaseTeamId(teamOf(0)), b1 = dbBaseTeamId(teamOf(1));
    const bool clubs = b0 >= 67 && b0 <= 201 && b1 >= 67 && b1 <= 201;
    const KitRgba cand[4] = {KitRgba{0, 0, 0, 255}, of555(0x801F), of555(clubs ? 0xABFF : 0x83FF), of555(0xE5EB)};
    // Maps a candidate's position to its kit number, so both lists must keep the same order.
    constexpr int kNumber[4] = {2, 3, 0, 1};
    // The two slot 5 classes stand last because the second pass shortens the list to four and so
    // ignores them.
    const int classes[6] = {kitColorClass(m0), kitColorClass(m1), kitColorClass(s0),
                            kitColorClass(s1), kitColorClass(f0), kitColorClass(f1)};
    int pick = -1;
    for (int pass = 0; pass < 2 && pick < 0; ++pass) {
        const int n = pass == 0 ? 6 : 4;
        for (int i = 0; i < 4 && pick < 0; ++i) {
            int w = kitColorClass(cand[i]);
            // Entry 4 folds into class 3, so kitColorClass never returns 4; the swap makes a dark
            // candidate use the row written for 4.
            if (w == 3) w = 4;
            bool free = true;
            for (int j = 0; j < n && free; ++j) free = kitClassClash(w, classes[j], 0, 0, 0) == classes[j];
            if (free) pick = i;
        }
    }
    // Nothing was free, so the candidate with the largest summed distance wins. Starting at -1
    // guarantees a pick, and ties go to the later one.
    if (pick < 0) {
        float best = -1.0f;
        for (int i = 0; i < 4; ++i) {
            const float sum = D(cand[i], m0) + D(cand[i], s0) + D(cand[i], m1) + D(cand[i], s1);
            if (sum >= best) {
                best = sum;
                pick = i;
            }
        }
    }
    int kit = kNumber[pick];
    if (mmsGetSpecialFlagA()) kit += 4;
    else if (mmsGetSpecialFlagB()) kit += 8;
    return kit;
}

int kitChooseRefereeKit() {
    KitRgba m[2], s[2], f[2];
    for (int side = 0; side < 2; ++side) {
        m[side] = colourOf(side, 0, outfieldBit(side));
        s[side] = colourOf(side, 1, outfieldBit(side));
        f[side] = colourOf(side, 2, slot5Bit(side));
    }
    return kitPickRefereeKit(m[0], s[0], f[0], m[1], s[1], f[1]);
}

void kitChooseAll() {
    MatchSetup* setup = mstSetup();
    gWinter = setup->winter == 1 ? 1 : 0;
    // Must run before the steps below, which read the outfield bits it stores.
    if (!fixedKits()) kitChooseOutfieldKits();
    u8* k = setup->sideKitChoice;
    kitSideColors();
    u8 keeper[2] = {0, 0};
    kitChooseKeeperKits(keeper);
    setup->officialsKit = u8(kitChooseRefereeKit());
    // Swaps in the goalkeeper bits and keeps the low three of the outfield choice: 56 | (63 & 7)
    // gives 63, and 0 | 7 gives 7.
    if (gwbGameMode() != GAME_MODE_USER_MUSIC)
        for (int s = 0; s < 2; ++s) k[s] = u8(keeper[s] | (k[s] & 7));
}

// Holds zeroed colours until kitSideColors has run.
const KitRgba& kitSideColor(int side) { return gSideColour[side & 1]; }
u8 kitWinterFlag() { return gWinter; }
void kitWinterFlagClear() { gWinter = 0; }
// Hands out the live bytes of the match set-up, so a write through the pointer changes the choice
// itself.
u8* kitSideKitChoice() { return mstSetup()->sideKitChoice; }
u8 kitRefereeKitChoice() { return mstSetup()->officialsKit; }
