#include "football/match_rules_side_bytes.h"

#include "football/match_rules.h"

int mrlSideByte1(int side) { return mrlSideByte(side); }
int mrlSideByteB(int side) { return side == 0 || side == 1 ? mrlRecord()[320 + side] : 0; }
