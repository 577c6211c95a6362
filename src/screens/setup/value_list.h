// The set-up screens' row lists: rows of a value between a minimum and a
// maximum, stepped on the set-up pad's codes; and the mask words the screens
// mark their changes in.
#pragma once

#include "console/types.h"

struct MstValueRow {
    s16 saved;
    s16 value;
    s16 minimum;
    s16 spare0;
    s16 maximum;
    s16 spare1;
    u8 skip;
    u8 wrap;
    u8 spare[2];
};
static_assert(sizeof(MstValueRow) == 16);

// The pad whose codes the set-up screens read.
u8& mstInputPad();

// 0 nothing, 1 cancel, 2 decide, 3 previous row, 4 next row, 5 value lowered,
// 6 value raised (also when the value stood at its end).
int mstValueListStep(u8* current, int first, int last, MstValueRow* rows, int count);
inline int mstRowListStep(u8* current, int first, int last, MstValueRow* rows, int count) {
    return mstValueListStep(current, first, last, rows, count);
}

void mstBitsAdd(u32* word, u32 bits);
inline void mstMarkDirty(u32* word, u32 bits) { mstBitsAdd(word, bits); }
u32* mstChangeWord();   // the word the sound settings screen marks (bit 0)
