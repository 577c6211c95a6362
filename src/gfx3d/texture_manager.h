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
