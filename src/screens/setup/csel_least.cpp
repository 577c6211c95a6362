/*
 * Holds one signed byte for records 0-7; other indexes read 0 and ignore writes.
 */
#include "screens/setup/csel_least.h"

namespace {
s8 gSide[8] = {};
}

s8 cselSide(int record) { return record >= 0 && record < 8 ? gSide[record] : 0; }
void cselSetSide(int record, s8 side) {
    if (record >= 0 && record < 8) gSide[record] = side;
}
