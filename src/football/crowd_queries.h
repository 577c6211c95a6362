// What the match sound asks of the football data: the unlock notice, the
// stadium class, the attract kinds; the cold and the tie rule come from the
// conditions and the rules record.
#pragma once

#include "console/types.h"
#include "football/match_conditions.h"
#include "football/match_rules.h"
#include "football/user_record.h"

int cndStadiumClass(u32 stadium);   // 0-4 a stream block, 5 none
int attractIsKind0();
int attractIsKind1();
