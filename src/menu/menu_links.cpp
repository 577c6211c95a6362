#include "menu/menu_links.h"

#include "gfx2d/layout.h"
#include "gfx2d/sprite_anim.h"

void mnLinkLayoutLoad(u32 fileId, s32 keepHeap) {
    const LayoutHeaps heaps{0, keepHeap};
    lytLoad(fileId, &heaps);
}
int mnLinkLayoutFound(u32 fileId) { return lytFind(fileId) != nullptr; }
void mnLinkLayoutUnload(u32 fileId) { lytUnload(fileId); }
void mnLinkLayoutTextPalette(int count, const u8 (*colours)[4]) { lytSetTextPalette(count, colours); }

void mnLinkSpriteAnimLoad(u32 fileId, s32 keepHeap) {
    const LayoutHeaps heaps{0, keepHeap};
    sanmLoad(fileId, &heaps);
}
int mnLinkSpriteAnimFound(u32 fileId) { return sanmFind(fileId) != nullptr; }
void mnLinkSpriteAnimUnload(u32 fileId) { sanmUnload(fileId); }

// Weak: the sound front end gives the real recolouring; until then the
// palette texture is not on the disc, and then nothing happens anyway.
