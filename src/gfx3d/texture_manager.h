// The texture registry: textures registered by the id in their header.
#pragma once

#include "console/types.h"

// A texture block begins with a 64-byte header; the loader's callbacks touch
// its total size (bytes, the whole block) and its id.
struct TexImage {
    u32 word0;
    u32 word1;
    u32 totalSize;
    u32 id;
    u8 rest[48];
};
static_assert(sizeof(TexImage) == 64);

void txmInit();
void txmShutdown();
TexImage* txmFind(u32 id);
// 1 refused (id 0 or already registered), else 0.
int txmRegister(TexImage* tex);
// Registers each non-null entry of a relocated texture set.
void txmRegisterSet(void* set);
void txmCopyPixels(TexImage* dst, const TexImage* src);
void txmCopyClut(TexImage* dst, const TexImage* src);

// ---- least form until the texture registry lands
// Sends texture texId with the palette of paletteId to the GU; null (nothing
// sent) when texId is not registered.
TexImage* gfxBindTexture(u32 texId, u32 paletteId);
// For a 4-bit texture: palette entries 1-8 move up two places, 7 and 8 wrap to 1 and 2.
void txmRotateClut8(u32 texId);
