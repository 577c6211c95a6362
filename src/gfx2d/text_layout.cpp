#include "gfx2d/text_layout.h"

namespace { int gLangMode = 0; }

int fontGetLangMode() { return gLangMode; }
void fontSetLangMode(int language) { gLangMode = language; }
int fontLangBreaksChars(int l) { return l == 5 || l == 6 || l == 7 || l == 18 ? 1 : 0; }
