// The texture manager: texture records (header, palette, swizzled levels),
// texture sets, the registry by texture id with its aliases, binding to the
// GU, conversions, copies, blits and palette work.
#pragma once

#include "console/types.h"

#include <cstddef>

using HeapId = s32;

// A texture record, also the on-disc form of texture blocks and of the
// members of texture sets. Offsets count from the record start; the record
// starts 16-byte aligned.
struct TexImage {
    u32 magic;          // kTexMagic (written, never tested)
    u32 version;        // 1
    u32 totalSize;      // header, palette and every level
    u32 id;             // registry key; 0 = none
    u16 pixelOffset;    // 64 + palette bytes
    u16 clutOffset;     // 64, or 0 without a palette
    u16 width;
    u16 height;
    u8 bufferWidth;     // in units of 64 pixels
    u8 format;          // GU pixel format: 4 T4, 5 T8, 1 5551, 3 8888, 8 DXT1
    u8 widthExp;        // smallest n >= 1 with (w - 1) >> n == 0; 0 for width 0
    u8 heightExp;
    u8 clutFlag;        // 1 for T4, T8 and DXT1
    u8 clutFormat;      // GU palette format, 3 = 32-bit entries
    u8 clutBlockW;
    u8 clutBlockH;
    u32 pixelBytes16;   // level-0 pixel bytes / 16
    u32 clutBytes16;    // palette bytes / 16
    u16 width2;
    u16 height2;
    u8 bufferWidth2;    // bufferWidth, + 1 when the width is not a multiple of 64
    u8 format2;
    u16 levelInfo;      // bits 0-11 pixel bytes of all levels / 512 rounded up; 12-15 extra levels
    u16 levelTable[6];  // starts of levels 1-6 from the pixel data, in 16-byte units
    u8 swizzled;        // 1 for every kind but DXT1
    u8 pad61[3];
};
static_assert(sizeof(TexImage) == 64);
static_assert(offsetof(TexImage, totalSize) == 8);
static_assert(offsetof(TexImage, pixelOffset) == 16);
static_assert(offsetof(TexImage, bufferWidth) == 24);
static_assert(offsetof(TexImage, pixelBytes16) == 32);
static_assert(offsetof(TexImage, width2) == 40);
static_assert(offsetof(TexImage, levelInfo) == 46);
static_assert(offsetof(TexImage, levelTable) == 48);
static_assert(offsetof(TexImage, swizzled) == 60);

inline constexpr u32 kTexMagic = 0x29857294;
inline constexpr int kTexMaxExtraLevels = 6;

// Texture kinds that callers name: 0 none, 1 T4, 2 T8, 3 5551, 4 8888, 5 DXT1.
enum : int { kTexKindNone = 0, kTexKindT4 = 1, kTexKindT8 = 2, kTexKind5551 = 3, kTexKind8888 = 4, kTexKindDxt1 = 5 };
struct TexKindInfo {
    int guFormat;   // -1 for kind 0
    u32 clutBytes;
};
inline constexpr TexKindInfo kTexKindTable[6] = {{-1, 0}, {4, 64}, {5, 1024}, {1, 0}, {3, 0}, {8, 0}};

// A texture set file: a relocatable block whose entries are texture records.
struct TexSet {
    s32 count;
    u32 table;          // offset from the block start; an address once relocated
};
static_assert(sizeof(TexSet) == 8);

// ---- records, sizes, layout

int txmKindOf(const TexImage* tex);                 // 0 when the format is not a kind
int txmExtraLevels(const TexImage* tex);             // at most kTexMaxExtraLevels
// Sizes in 64 bits: a header's sides (up to 0xFFFF) can describe more than 4 GB.
u64 txmImageBytes(int guFormat, int width, int height, int swizzled);
u64 txmLinearBytes(const TexImage* tex);
u64 txmBytesWithClut(int kind, int width, int height);
u64 txmBytesNoClut(int kind, int width, int height);
TexImage* txmAllocForKind(int kind, int width, int height, HeapId heap);
// Writes the header into buf, or into a zeroed block of the current heap when
// buf is null; null for kinds outside 1-5 or when memory runs out.
TexImage* txmBuildHeader(void* buf, u32 id, int kind, int width, int height, int extraLevels, int withClut);
TexImage* txmCreate(void* buf, u32 id, int kind, int width, int height);
TexImage* txmCreateNoClut(void* buf, u32 id, int kind, int width, int height);
TexImage* txmCreateMip(void* buf, u32 id, int kind, int width, int height, int extraLevels);
u8* txmGetClut(const TexImage* tex);
u8* txmGetPixels(const TexImage* tex);
// Linear row bytes and rows of level k (the geometry the swizzle uses).
u32 txmLevelRowBytes(const TexImage* tex, int level);
u32 txmLevelRows(const TexImage* tex, int level);
// The GE buffer width of level k: its stored row stride in pixels.
int txmLevelStride(const TexImage* tex, int level);
void txmSwizzle(TexImage* tex, const void* linear);
void txmUnswizzle(void* out, const TexImage* tex);
void* txmUnswizzleTo(const TexImage* tex, void* out);
void* txmUnswizzleAll(const TexImage* tex, void* out);   // allocates (any heap) when out is null
// Row y of a level as linear bytes, read or written in place; 0 when the
// level or row is missing, the row needs more than `room` bytes, or the kind
// is compressed.
int txmLevelRow(const TexImage* tex, int level, u32 y, u8* out, u32 room);
int txmSetLevelRow(TexImage* tex, int level, u32 y, const u8* in, u32 room);
void txmSetPixels(TexImage* tex, const void* linear);

// Loaded data: 1 when the record lies whole inside `size` bytes and its
// offsets, palette and levels agree with its header.
int txmCheckImage(const TexImage* tex, u32 size);
// Registers each member of a relocated set; members that are refused stay out.
void txmRegisterSet(void* set);
void txmUnregisterSet(void* set);
// The loader's form: members that do not lie whole inside the block of
// `size` bytes, or fail txmCheckImage, are left out (and logged).
void txmRegisterLoadedSet(void* set, u32 size);

// ---- registry and aliases

inline constexpr int kTexRegistryNodes = 1536;
inline constexpr int kTexRegistryBuckets = 128;
inline constexpr int kTexAliasCount = 256;

void txmInit();
void txmShutdown();
TexImage* txmFind(u32 id);
// 0 registered; 1 refused (id 0 or already registered); -1 no free node.
int txmRegister(TexImage* tex);
// 1 for a record with id 0, else 0.
int txmUnregister(TexImage* tex);
void txmResetAliases();
void txmSetAlias(u32 aliasId, u32 targetId);
void txmResolveAlias(u32 aliasId, u32* outTexId, u32* outPaletteId);
// Sends the texture and a palette to the GU; null (nothing sent) when texId is
// not registered. The palette comes from paletteId's record, else from the
// texture itself, else an empty one, never from an earlier binding.
TexImage* gfxBindTexture(u32 texId, u32 paletteId);
TexImage* gfxBindTextureAlias(u32 aliasId);
// The palette part of gfxBindTexture alone, for indexed formats.
void gfxBindClut(const TexImage* tex, u32 paletteId);

// ---- conversion, copies and blits

struct TexRect {
    s16 x, y, w, h;     // txmReadPixels: x, first row, width, end row (exclusive)
};

TexImage* txmConvert(u32 srcId, u32 newId, int kind);
TexImage* txmCloneSameKind(const TexImage* src, u32 newId);
void* txmReadPixels(const TexImage* tex, void* out, const TexRect* rect);
void txmCopyPixelData(TexImage* tex, const void* src);
void txmCopyPixels(TexImage* dst, const TexImage* src);
void txmCopyImage(TexImage* dst, const TexImage* src);
void txmCopyClut(TexImage* dst, const TexImage* src);
void txmClearPixels(TexImage* tex);
void txmCopyFromLevel(TexImage* dst, const TexImage* src, int level);
void txmResampleIndexed(TexImage* dst, const TexImage* src);
void txmBlitIndexed(TexImage* dst, const TexImage* src, int x, int y, int indexOffset);
void txmBlitIndexedAlpha(TexImage* dst, const TexImage* src, int x, int y, int indexOffset);
// Row by row in place, so a blit needs no room on the heaps; 0 (and a log
// line) when the images cannot be blitted.
int txmBlitRectIndexed(TexImage* dst, const TexImage* src, int indexOffset, u32 indexRange, int x, int y,
                       const TexRect* rect);
int txmBlitRect(TexImage* dst, const TexImage* src, int indexOffset, int x, int y, const TexRect* rect);

// ---- palettes (entries are 4 bytes red, green, blue, alpha; u32 colours hold
// them in that byte order, red in the low byte)

void txmWriteClut(TexImage* tex, const void* rgba);
void* txmReadClut(const TexImage* tex, void* out);
void txmSetClutPs2(TexImage* tex, const void* rgba);
int txmClutEntryCount(const TexImage* tex);
u32 txmClutBytes(const TexImage* tex);
u8* txmClutEntry(const TexImage* tex, int i);
void txmClutFill(TexImage* tex, u32 rgba, int first, int count);
void txmClutCopyAlpha(TexImage* dst, const TexImage* src, int first, int count);
void txmClutCopyEntries(TexImage* dst, int dstFirst, const TexImage* src, int srcFirst, int count);
void txmClutSubtract(TexImage* dst, const TexImage* src, u32 rgba, int first, int count);
void txmClutModulate(TexImage* dst, const TexImage* src, u32 scale, int first, int count);
void txmClutBlend(TexImage* dst, const TexImage* a, const TexImage* b, int t, int total, int first, int count);
void txmScaleColours(void* entries, int count, int r, int g, int b);
void txmClutScaleRgb(void* entries, int count, int r, int g, int b);
void txmClutSubtractById(u32 dstId, u32 srcId, u32 rgba, int first, int count);
void txmClutModulateById(u32 dstId, u32 srcId, u32 scale, int first, int count);
void txmClutBlendById(u32 dstId, u32 aId, u32 bId, int t, int total, int first, int count);
void txmClutCopyAlphaById(u32 dstId, u32 srcId, int first, int count);
void txmClutCopyEntriesById(u32 dstId, int dstFirst, u32 srcId, int srcFirst, int count);
void txmClutTint5551ById(u32 dstId, u32 srcId, u16 colour, int first, int count);
void txmClutTintBrightById(u32 dstId, u32 srcId, u16 colour, int first, int count);
void txmRotateClut8(u32 texId);

// ---- decoding for tools and checks

// Level k as 8-bit RGBA rows (width x height x 4 bytes, alpha 255 = opaque) as
// the GE samples it: palette entries and 8888 texels as stored, 5-bit and
// 6-bit fields widened by repeating their top bits. False for a level that
// does not exist or a format that is not a kind.
bool txmDecodeLevel(const TexImage* tex, int level, u8* out);
int txmLevelWidth(const TexImage* tex, int level);
int txmLevelHeight(const TexImage* tex, int level);
