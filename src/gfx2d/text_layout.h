// Text layout and line breaking.
#pragma once

#include "console/types.h"

// Languages 5, 6, 7 and 18 break between any characters, all others at words.
int fontGetLangMode();
void fontSetLangMode(int language);
int fontLangBreaksChars(int language);
