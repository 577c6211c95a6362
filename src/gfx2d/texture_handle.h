// Use-counted handles on registered textures, and texture files whose
// textures are created at load or one by one on demand.
#pragma once

#include "console/types.h"
#include "runtime/file_loader.h"

struct TexImage;

struct TexHandle {
    TexHandle* prev;
    TexHandle* next;
    TexImage* texture;
    u8 useCount;
    u8 ownership;   // 0 registered by the handle; 2 not registered, only freed
    u32 slot;       // its entry in the table of live handles
};

// A reference that stops resolving once its handle is freed, even when the
// handle's memory or table entry is reused: holders that take no use of their
// own (sprites) keep one of these instead of the pointer.
struct TexRef {
    u32 slot;
    u32 serial;     // 0: no handle
};

// Pixel kinds: 1 4-bit indexed, 2 8-bit indexed, 3 16-bit 5551, 4 32-bit 8888; 0 other.
TexHandle* txhAcquire(TexImage* texture);
TexHandle* txhFind(u32 id);
int txhRelease(TexHandle* handle);
int txhReleaseById(u32 id);
u32 txhGetId(const TexHandle* handle);
int txhGetWidth(const TexHandle* handle);
int txhGetHeight(const TexHandle* handle);
int txhGetPixelKind(const TexHandle* handle);
int txhGetPaletteKind(const TexHandle* handle);
int txhGetKindOf(const TexHandle* handle);
int txhGetUseCount(const TexHandle* handle);
// The reference of a live handle ({0, 0} for null or a handle that is gone).
TexRef txhRef(const TexHandle* handle);
// The handle while it lives, else null.
TexHandle* txhDeref(TexRef ref);
// The handle a holder's reference names while it lives, else null. A reference
// whose handle went is cleared and "<what>: its texture was freed, not drawn"
// logged, so each loss is told once.
TexHandle* txhHeld(TexRef* ref, const char* what, ...) __attribute__((format(printf, 2, 3)));
void txhOwnAll();
void txhSetAlias(u32 aliasId, u32 targetId);
void txhReset();
void txhResetLists();

// Texture file: {u32 count (low byte read), u32 name-table offset or 0, u32
// block-table offset}; each block a packed texture record; name i names block i.
struct TexFileHeader {
    u32 count;
    u32 nameTable;
    u32 blockTable;
};
static_assert(sizeof(TexFileHeader) == 12);

struct TexFile {
    TexFile* prev;
    TexFile* next;
    u32 fileId;
    void* image;       // kept for on-demand files, null once every texture was made
    u32* ids;
    u8* created;
    u8 count;
    u8 linked;
};

// heaps: {raw heap, final heap, texture heap} for txhFileLoad, {raw heap,
// texture or keep heap} for the others; null means the current heap.
void txhFileLoad(u32 fileId, const s32* heaps);
void txhFileLoadHeaps(u32 fileId, const s32* heaps);
void txhFileLoadCur(u32 fileId);
void txhFileLoadKeep(u32 fileId, const s32* heaps);
void txhFileOnLoaded(const FileLoadResult* result);
void txhFileOnLoadedKeep(const FileLoadResult* result);
TexFile* txhFileFind(u32 fileId);
const TexFile* txhFileFirst();
int txhFileCreateOne(TexFile* file, u32 id, s32 heap);
int txhFileReleaseOne(TexFile* file, u32 id);
void txhFileUnload(u32 fileId);
void txhFileCreateAll(TexFile* file, s32 heap);
// 1 when a texture file of `size` bytes has its tables, blocks and names inside it.
int txhFileCheck(const void* image, u32 size);
void txhFileRelocate(void* image);
