#include "football/crowd_queries.h"

int cndStadiumClass(u32) { return 5; }
int attractIsKind0() { return 0; }
int attractIsKind1() { return 0; }
