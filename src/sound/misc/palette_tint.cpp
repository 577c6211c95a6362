/*
 * Tints the last 16 entries of a 256-colour palette by multiplying an untinted copy by a theme
 * colour. uiSavePalette has to run first, while the texture is still untinted, because
 * uiTintPalette reads its colours from that copy. As each tint starts from the copy again,
 * changing themes doesn't darken the colours step by step.
 */
#include "sound/misc/palette_tint.h"

#include "gfx2d/tex_create.h"
#include "gfx2d/texture_handle.h"
#include "runtime/heap.h"

#include <cstring>

namespace {

constexpr u8 kTints[3][4] = {{0, 168, 255, 255}, {31, 181, 255, 255}, {244, 214, 1, 255}};
constexpr u32 kPaletteBytes = 1024;  // 256 entries of 4 bytes
constexpr u32 kFirst = 240, kEntries = 16;

u8 gSaved[kEntries * 4] = {};
int gHaveSaved = 0;

// A 256-entry palette copy of the texture in a block from heap 1, or null:
// a smaller palette has no entries 240-255 to tint.
u8* paletteCopy(TexHandle** handle) {
    *handle = txhFind(kUiTintTexture);
    if (!*handle || txhGetPaletteSize(*handle) != kPaletteBytes) return nullptr;
    u8* block = static_cast<u8*>(memAlloc(1, kPaletteBytes));
    if (block && !txhGetPalette(*handle, block)) {
        memFree(block);
        return nullptr;
    }
    return block;
}

}  // namespace

void uiSavePalette() {
    TexHandle* h = nullptr;
    u8* p = paletteCopy(&h);
    if (!p) return;
    std::memcpy(gSaved, p + kFirst * 4, sizeof gSaved);
    gHaveSaved = 1;
    memFree(p);
}

void uiTintPalette(int index) {
    if (index < 0 || index > 2) return;
    TexHandle* h = nullptr;
    u8* p = paletteCopy(&h);
    if (!p) return;
    for (u32 e = 0; e < kEntries; ++e) {
        u8* out = p + (kFirst + e) * 4;
        // A saved value of 200 under a tint of 168 gives 200 * 168 / 255 = 131. Alpha keeps the
        // texture's value.
        for (int c = 0; c < 3; ++c) out[c] = u8(gSaved[e * 4 + c] * kTints[index][c] / 255);
    }
    txhSetPalette(h, p);
    memFree(p);
}

void uiTintColor(int index, u8* out) {
    if (out && index >= 0 && index <= 2) std::memcpy(out, kTints[index], 4);
}

int uiPaletteSaved() { return gHaveSaved; }
