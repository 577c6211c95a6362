// Character-range flags: up to eight flag bits per character code, per font or
// for every font (key -1). Bit 0 draws a glyph in white with the text's alpha.
#pragma once

#include "console/types.h"
#include "gfx2d/text_decoder.h"

void cflgSet(int key, TextCharCode first, TextCharCode last, u32 bit);
u32 cflgGet(int key, TextCharCode code);
void cflgReset();
u32 cflgRangeCount();   // cflgSet calls with a range since start-up
