#include "football/match_rules.h"

namespace { u32 gWord340 = 0; }
void mrlSetWord340(u32 value) { gWord340 = value; }
u32 mrlGetWord340() { return gWord340; }
