#include "menu/menu_links.h"

// Layout files are not served yet: nothing is requested, so a list entry of
// this kind settles as missing once the loader is idle.
void mnLinkLayoutLoad(u32, s32) {}
int mnLinkLayoutFound(u32) { return 0; }
void mnLinkLayoutUnload(u32) {}
void mnLinkLayoutTextPalette(int, const u8 (*)[4]) {}

// Sprite-animation files are not served yet either.
void mnLinkSpriteAnimLoad(u32, s32) {}
int mnLinkSpriteAnimFound(u32) { return 0; }
void mnLinkSpriteAnimUnload(u32) {}

// Weak: the sound front end gives the real recolouring; until then the
// palette texture is not on the disc, and then nothing happens anyway.
__attribute__((weak)) void uiTintTexturePalette(int) {}
