/*
 * Rewrites a player's 7-bit ability values for the match at hand: rain, playing away, injury,
 * condition and derby each scale or replace some of them. mchApplyEffectiveAbilities gathers these
 * facts for one player, and mchAdjustAbilities applies them in a fixed order, each step working on
 * the result of the one before. The bytes are changed in place, so a second run would stack the
 * changes. mchUnderdogAdjust is a separate cut to ability 25 alone.
 */
#include "match/effective_abilities.h"

#include "football/match_rules.h"
#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/injuries.h"
#include "match/match_users.h"

#include <initializer_list>

namespace {

// Per mille by ability byte 2-27: condition 0, 1, 3, 4, injury 1, 2, length two.
enum Column { C0, C1, C3, C4, INJ1, INJ2, LEN2 };
constexpr s16 kTable[26][7] = {
    {120, 64, -80, -160, -160, -640, -64},  // 2
    {120, 64, -80, -160, -160, -640, -64},  // 3
    {60, 30, -60, -120, -90, -720, -60},    // 4
    {120, 60, -60, -120, -120, -720, -60},  // 5
    {90, 48, -60, -120, -120, -960, -48},   // 6
    {120, 60, -90, -180, -120, -960, -60},  // 7
    {120, 60, -90, -180, -120, -960, -60},  // 8
    {120, 60, -90, -180, -120, -960, -60},  // 9
    {90, 48, -48, -90, -120, -960, -48},    // 10
    {90, 48, -60, -120, -120, -960, -48},   // 11
    {90, 48, -48, -90, -90, -720, -48},     // 12
    {60, 30, -30, -60, -90, -720, -30},     // 13
    {90, 48, -48, -90, -90, -720, -48},     // 14
    {60, 30, -30, -60, -90, -720, -30},     // 15
    {90, 48, -48, -90, -90, -720, -48},     // 16
    {120, 60, -60, -120, -90, -720, -60},   // 17
    {90, 48, -48, -90, -90, -720, -48},     // 18
    {90, 48, -60, -120, -90, -720, -48},    // 19
    {90, 48, -60, -120, -90, -720, -48},    // 20
    {90, 48, -48, -90, -90, -720, -48},     // 21
    {120, 60, -60, -120, -120, -960, -60},  // 22
    {0, 0, 0, 0, 0, 0, 0},                  // 23
    {90, 48, -60, -120, -90, -720, -48},    // 24
    {90, 48, -60, -120, -150, -900, -48},   // 25
    {120, 60, -90, -180, -150, -900, -60},  // 26
    {120, 64, -80, -160, 0, 0, 0},          // 27
};

u32 gFlagA = 0, gFlagB = 0;

int value(const u8* v, int k) { return v[k] & 0x7f; }

// A raised value saturates at 127 before it is stored: the 7-bit field would
// otherwise wrap a top player's value round to a weak one.
void store(u8* v, int k, int x) {
    if (x < 0) x = 0;
    if (x > 127) x = 127;
    // The top bit is not part of the value and is carried over unchanged.
    v[k] = u8((v[k] & 0x80) | x);
}

void cap99(u8* v, int k) {
    if (value(v, k) > 99) store(v, k, 99);
}

void percent(u8* v, int k, int perMille) {
    const int x = value(v, k);
    // The division truncates toward zero: 75 at -60 per mille loses 4 and becomes 71.
    store(v, k, x + x * perMille / 1000);
}

void column(u8* v, Column c) {
    for (int k = 2; k <= 27; ++k)
        if (kTable[k - 2][c]) percent(v, k, kTable[k - 2][c]);
}

// True only when some user numbered below 8 is present and none of them is on this side.
bool humanAgainst(int side) {
    bool human = false, onSide = false;
    for (int n = 0; n < kMatchUsers; ++n) {
        const MatchUser* u = mchUser(n);
        if (!u || u->userNo >= 8) continue;
        human = true;
        if (u->side == side) onSide = true;
    }
    return human && !onSide;
}

}  // namespace

void mchSetAbilityFlagA(u32 word) { gFlagA = word; }
void mchSetAbilityFlagB(u32 word) { gFlagB = word; }

void mchInjuryAdjust(u8* v, int level) {
    if (v && (level == 1 || level == 2)) column(v, level == 1 ? INJ1 : INJ2);
}

void mchInjuryLengthAdjust(u8* v) {
    if (v) column(v, LEN2);
}

void mchConditionAdjust(u8* v, int c) {
    if (!v) return;
    // Condition 2 is the neutral level and scales nothing.
    switch (c) {
    case 0: column(v, C0); break;
    case 1: column(v, C1); break;
    case 3: column(v, C3); break;
    case 4: column(v, C4); break;
    default: break;
    }
    if (gFlagA) {
        store(v, 10, value(v, 10) + 10);
        store(v, 16, value(v, 16) + 20);
        store(v, 23, value(v, 23) + 10);
        cap99(v, 10);
        cap99(v, 16);
        cap99(v, 23);
        store(v, 27, 1);
    }
    if (gFlagB) store(v, 13, value(v, 13) + 5);
    cap99(v, 13);
    // A raise can pass 99: 95 in a column of 120 gains 11, reaches 106 and is cut back. 13 is
    // already capped above; 23 is capped only under gFlagA, and 27 not at all.
    if (c == 0 || c == 1)
        for (int k = 2; k <= 26; ++k)
            if (k != 13 && k != 23) cap99(v, k);
}

void mchAdjustAbilities(u8* v, int c, int injury, int lengthTwo, int away, int derby) {
    if (!v) return;
    if (away) {
        percent(v, 5, -60);
        const int r = value(v, 26);
        // Ability 26, read before injury and condition change it, softens the away loss: below 50
        // the loss applies in full, at 75 it is halved. A value of 80 then loses 80 * 50 * 96 /
        // 100000, which is 3.
        const u32 f = r < 50 ? 100 : u8(100 - 2 * (r - 50));
        for (int k : {12, 14, 16, 18, 21}) store(v, k, value(v, k) - int(u32(value(v, k)) * f * 96 / 100000));
        for (int k : {19, 24}) store(v, k, value(v, k) - int(u32(value(v, k)) * f * 120 / 100000));
    }
    if (injury == 1 || injury == 2) mchInjuryAdjust(v, injury);
    if (lengthTwo) mchInjuryLengthAdjust(v);
    mchConditionAdjust(v, c);
    // The derby values come last, so neither injury nor condition can lower them.
    if (derby) {
        store(v, 25, 99);
        store(v, 26, 99);
    }
}

void mchApplyEffectiveAbilities(int side, int slot) {
    MatchPlayer* p = mchPlayer(u32(side), u32(slot));
    if (!p) return;
    // A stored condition outside the five levels plays as the nearest one.
    int c = p->condition > 4 ? 4 : p->condition;
    const int level = mtdGetOptionLevel();
    // When the only human users are on the other side, option level 0 forces condition 4 and level
    // 1 forces 3, the two that lower abilities, whatever the player's own condition.
    if ((level == 0 || level == 1) && humanAgainst(side)) c = level == 0 ? 4 : 3;
    const int away = side == 1 && mrlGetByte339() != 0;
    u8* v = p->abilities.bytes;
    if (balIsRaining()) percent(v, 7, -180);
    mchAdjustAbilities(v, c, mchGetInjuryLevel(&p->injury), mchInjuryIsLengthTwo(&p->injury), away, mrlHasDerby());
}

// The cut needs opponents at least 50 ahead in the sum of five: an own sum of 300 escapes against
// 349 but not against 350.
void mchUnderdogAdjust(const u8* own, const u8* other, int side, int slot) {
    MatchPlayer* p = mchPlayer(u32(side), u32(slot));
    if (!p || !own || !other) return;
    s32 s = 0, t = 0;
    for (int i = 0; i < 5; ++i) {
        s += s8(own[i]);
        t += s8(other[i]);
    }
    // Unsigned as the rule stands: an opponents' sum below 50 wraps round and
    // penalises too.
    if (u32(t - 50) < u32(s)) return;
    u8* v = p->abilities.bytes;
    // Takes off 3/10, so 80 becomes 56.
    store(v, 25, value(v, 25) - value(v, 25) * 3 / 10);
}
