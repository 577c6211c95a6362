#include "gfx2d/font.h"

namespace {
struct FontSlot { u8 loaded, locked; };
FontSlot gFonts[64];
bool valid(int f) { return f >= 0 && f < 64; }
}  // namespace

void fontSysInit(int) {}
void fontInitTable(int, const void*) {}
void fontSetAdvanceTable(int, const void*) {}
const void* fontDefinitionTable() { return nullptr; }
const void* fontAdvanceTableOf(int) { return nullptr; }
int fontIsLoaded(int font) { return valid(font) && gFonts[font].loaded ? 1 : 0; }
int fontLoad(int font, const u32*) {
    if (!valid(font)) return 0;
    gFonts[font].loaded = 1;
    return 1;
}
int fontLock(int font) {
    if (!fontIsLoaded(font)) return 0;
    gFonts[font].locked = 1;
    return 1;
}
void fontUnlock(int font) {
    if (valid(font)) gFonts[font].locked = 0;
}
void fontUnload(int font) {
    if (valid(font) && !gFonts[font].locked) gFonts[font].loaded = 0;
}
