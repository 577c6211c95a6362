/*
 * Holds one byte for records 0-7; other indexes read 0 and ignore writes.
 */
#include "screens/setup/csel_ready.h"

namespace {
u8 gReady[8] = {};
}

u8 cselReady(int record) { return record >= 0 && record < 8 ? gReady[record] : 0; }
void cselSetReady(int record, u8 ready) {
    if (record >= 0 && record < 8) gReady[record] = ready;
}
