// Textures made at run time: from pixel buffers, and resized, scaled, slanted,
// converted or exact copies of registered textures; rectangles of texels and
// palettes read and written. Every result is a use-counted handle.
//
// Caller buffers are linear rows without gaps; in 4-bit buffers the left texel
// of a byte is its high nibble. Caller palettes are 8-bit RGBA in index order.
#pragma once

#include "console/types.h"
#include "gfx2d/texture_handle.h"

struct TxhRect {
    s32 x, y, w, h;
};
struct TxhSize {
    s32 w, h;
};

inline constexpr u32 kTxhTempFirst = 28950, kTxhTempCount = 40;

TexHandle* txhCreateFromPixels(u32 id, int kind, const TxhRect* rect, const void* pixels, const void* palette);
TexHandle* txhCreateResized(int kind, const void* pixels, int ignored, const void* palette, u32 id,
                            const TxhSize* srcSize, const TxhSize* dstSize);
TexHandle* txhScaledCopy(TexHandle* handle, const f32* scale, const TxhSize* size, s32 newId, s32 heap);
TexHandle* txhSlantCopy(TexHandle* handle, int amount, int rows, const s32* widthRef, s32 newId, s32 heap);
TexHandle* txhConvertCopy(u32 srcId, u32 newId, int kind);
TexHandle* txhCopyFromTexture(u32 srcId, u32 newId, s32 heap);
TexHandle* txhCopyFromTextureCur(u32 srcId, u32 newId);
const void* txhWritePixels(TexHandle* handle, const void* pixels, const TxhRect* rect);
void* txhReadPixels(TexHandle* handle, void* buffer, const TxhRect* rect);
u32 txhPixelBytes(const TexHandle* handle, const TxhRect* rect);
const void* txhSetPalette(TexHandle* handle, const void* palette);
void* txhGetPalette(const TexHandle* handle, void* out);
u32 txhGetPaletteSize(const TexHandle* handle);
void txhConvertPalette(int paletteKind, void* palette);
void txhSwapNibbles(int kind, int width, int height, void* pixels);
// The first of the 40 temporary ids without a handle; 0 when all are taken.
u32 txhTempId();
