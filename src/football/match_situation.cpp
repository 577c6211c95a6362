#include "football/match_situation.h"

namespace { u32 gBits = 0; }
int msitRequestBit(int bit) { return bit >= 0 && bit < 32 && (gBits >> bit & 1) ? 1 : 0; }
void msitSetRequestBit(int bit, int on) {
    if (bit < 0 || bit >= 32) return;
    gBits = on ? gBits | 1u << bit : gBits & ~(1u << bit);
}
void msitStep() {}
