// Kit colour clash and kit choice: which outfield and keeper kit each side
// wears, which kit the officials wear, and one colour per side.
#pragma once

#include "console/types.h"

struct KitRgba {
    u8 r, g, b, a;
};

inline constexpr int kKitRefColours = 73;
extern const KitRgba kitRefColors[kKitRefColours];

// The L*a*b* distance with raw set, else a difference score 0-100.
float kitLabDistance(const KitRgba& a, const KitRgba& b, int raw);
float kitScoreOfDistance(float d);   // the score a raw distance gives
int kitColorClass(const KitRgba& c);
int kitClassClash(int first, int second, int altA, int altB, int useAlternatives);
// Kinds: 0 main, 1 second, 2 slot 5 of the outfield kit; 3 the keeper kit's second colour.
void kitTeamColors(KitRgba* out, u16 team, int kind, int second);
s16 kitPairScore(int kit0, int kit1);
void kitChooseOutfieldKits();
void kitChooseKeeperKits(u8* keeper);   // keeper[2]: 0 or 56
void kitSideColors();
int kitPickRefereeKit(const KitRgba& m0, const KitRgba& s0, const KitRgba& f0, const KitRgba& m1, const KitRgba& s1,
                      const KitRgba& f1);
int kitChooseRefereeKit();
void kitChooseAll();

const KitRgba& kitSideColor(int side);
u8 kitWinterFlag();
void kitWinterFlagClear();   // the menu entry
// The kit choice byte of each side and the officials' kit, kept with the set-up.
u8* kitSideKitChoice();   // 2 bytes
u8 kitRefereeKitChoice();
