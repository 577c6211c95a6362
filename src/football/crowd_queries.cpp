/*
 * Answers the attract queries from the demonstration; the stadium class is constant.
 */
#include "football/crowd_queries.h"

#include "football/attract_demo.h"

int cndStadiumClass(u32) { return 5; }
int attractIsKind0() { return atrIsEntranceDemo(); }
int attractIsKind1() { return atrIsMatchDemo(); }
