// Position codes and skill ratings: codes to categories, display positions and
// lines; a player's aptitude for a category; the side and foot factor; the 26
// weighted skill ratings and six summary values.
#pragma once

#include "console/types.h"

struct AbilitySnapshot;

inline constexpr u8 kMaxPositionCode = 40;

int pabPositionCategory(int code);
int pabPositionLabel(int code);
int pabPositionLine(int code);
int pabRegisteredLine(int registered);
int pabPositionAptitude(const u8* block, int category);
int pabPositionCount(const u8* block);
int pabCategoryLevel(const u8* block, int category);
int pabAptitudeLevel(const u8* block, int category);
int pabCodeLevel(const u8* block, int code);
int pabCanPlaySide(const u8* block, int side);
int pabSideFactor(const u8* block, int code, int rating);
int pabRating(const AbilitySnapshot& s, int n, u32* weightTotal);
int pabSumRatings(const AbilitySnapshot& s, u32 mask, u32* weightOut);
f32 pabSummaryValue(const u8* block, int n);
