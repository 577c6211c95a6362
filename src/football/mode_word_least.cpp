/*
 * Holds one word, zero until set, behind a setter and a getter.
 */
#include "football/mode_word.h"

namespace {
u32 gWord = 0;
}

void mrlSetModeWord(u32 value) { gWord = value; }
u32 mrlModeWord() { return gWord; }
