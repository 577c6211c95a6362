/*
 * Keeps two bytes that start at 0 and tests whether a team number is 148 or 339.
 */
#include "players/special_match.h"

namespace {
u8 gFlagA = 0;
u8 gFlagB = 0;
}  // namespace

u8 mmsGetSpecialFlagA() { return gFlagA; }
void mmsSetSpecialFlagA(u8 value) { gFlagA = value; }
u8 mmsGetSpecialFlagB() { return gFlagB; }
void mmsSetSpecialFlagB(u8 value) { gFlagB = value; }
int mmsIsMarkTeam(u32 team) { return team == 148 || team == 339 ? 1 : 0; }
