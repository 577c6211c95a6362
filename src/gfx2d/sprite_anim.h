// Sprite animations: files of keyed sprite poses registered with texture
// slots bound by name, instances that select an animation, and keys of three
// kinds applied to sprites.
#pragma once

#include "console/types.h"
#include "gfx2d/layout.h"

struct Sprite;
struct FileLoadResult;

struct SprAnimRecord {
    u8 counts[3];   // keys of kinds 0, 1, 2
    u8 unused3;
    u32 keys[3];    // 46-, 30- and 14-byte keys
};
static_assert(sizeof(SprAnimRecord) == 16);

struct SprAnimInst;

struct SprAnimRes {
    SprAnimRes* prev;
    SprAnimRes* next;
    u32 key;
    u8* data;
    LayoutTable* anims;
    LayoutTexSlot* slots;
    s32 instCount;
    SprAnimInst* first;
    SprAnimInst* last;
};

struct SprAnimInst {
    SprAnimInst* gprev;
    SprAnimInst* gnext;
    SprAnimInst* prev;
    SprAnimInst* next;
    u32 animIndex;
    SprAnimRecord* anim;
    SprAnimRes* res;
};

// 1 when a file of `size` bytes keeps its tables, names and keys inside itself.
int sanmCheck(const void* data, u32 size);
void sanmRelocate(void* data);
void sanmRelocateFrom(void* data, const void* source);   // walking the tables of a copy
void sanmLoad(u32 fileId, const LayoutHeaps* heaps);
void sanmOnLoaded(const FileLoadResult* result);
SprAnimRes* sanmRegister(u32 key, void* data, u32 size, s32 heap);
void sanmBindTextures(SprAnimRes* res, s32 heap);
SprAnimRes* sanmFind(u32 fileId);
void sanmUnload(u32 fileId);
void sanmResetList();
TexHandle* sanmGetTexture(const SprAnimRes* res, int slot);
SprAnimRecord* sanmGetAnim(const SprAnimRes* res, int index);

SprAnimInst* sanmNewInst(SprAnimRes* res);
void sanmSetAnim(SprAnimInst* inst, int index);
void sanmRemoveInst(SprAnimInst* inst);
void sanmResetInstList();

f32* sanmGetKeyRect(const SprAnimInst* inst, f32* out, int key, int kind);
f32 sanmGetKeyDepth(const SprAnimInst* inst, int key, int kind);
u8* sanmGetKeyColors(const SprAnimInst* inst, u8* out, int key, int kind);
f32* sanmGetKeyUv(const SprAnimInst* inst, f32* out, int key);   // 4 x {u, v, 1}
Sprite* sanmApply(SprAnimInst* inst, Sprite* sprite, int key, int kind);
