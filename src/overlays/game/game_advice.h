// The match engine's advice on a side's formation, asked by the formation
// screen's advice page.
#pragma once

#include "console/types.h"

struct TacticalRecord;

// 1 raise the line, 2 drop it, 3 and 4 the engine's two squad switches, 0 none.
int gmoFormationAdvice(TacticalRecord* desc, const u8* levels15);
// Non-zero when the engine has a squad change to offer; found is 1 when the
// third switch found its choice.
int gmoSquadAdvice(TacticalRecord* desc, const u8* levels15, int a, int b, int c, s32* found);
void gmoSquadAdviceCommit(TacticalRecord* desc);
