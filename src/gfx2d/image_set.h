// Image sets: banks of small pictures of one size, each packed on its own;
// a picture becomes an 8-bit indexed texture under its texture key only when
// asked for, is cached with a user count and purged once unused. Image
// sprites show cached pictures in groups drawn by the render queue.
#pragma once

#include "console/types.h"
#include "gfx2d/render_queue.h"
#include "runtime/file_loader.h"

#include <cstddef>

struct TexHandle;

// The file, little-endian; offsets from the file start.
struct ImageSetHeader {
    u32 capacity;          // bytes to unpack the largest picture
    u8 pictureWidth;       // = bytes per row
    u8 pictureHeight;
    u8 textureWidth;
    u8 textureHeight;
    u8 unused8[2];
    u8 perPicturePalette;  // 0: a category's pictures share its first picture's palette
    u8 unused11;
    u32 categoryTable;     // 0 = none
};
static_assert(sizeof(ImageSetHeader) == 16);
static_assert(offsetof(ImageSetHeader, perPicturePalette) == 10);
static_assert(offsetof(ImageSetHeader, categoryTable) == 12);

struct ImageSetCategory {
    u16 count;
    u16 unused2;
    u32 records;           // 0 = none
};
static_assert(sizeof(ImageSetCategory) == 8);

struct ImageRecord {
    u16 id;                // ascending within a category
    u16 unused2;
    u16 packedSize;
    u16 unused6;
    u32 data;              // zlib stream of height rows of width indices; 0 = none
    u32 palette;           // 256 RGBA entries, alpha 0..128
};
static_assert(sizeof(ImageRecord) == 16);
static_assert(offsetof(ImageRecord, data) == 8);

inline constexpr int kImsCategories = 3;

struct ImageSetFileEntry {
    u32 fileId;            // 0xffffffff: the set has no file
    u32 name;              // not read
};

struct ImageSetEntry {
    ImageSetHeader* data;
    f32 uvNorm[4][3];
    s16 uvTexel[4][2];
    s32 size;
    u8 header[4];          // picture width, height, texture width, height
};

struct ImageRef {
    ImageRef* prev;
    ImageRef* next;
    ImageSetEntry* entry;
    ImageRecord* record;
    s32 set;
    s32 pictureId;
    TexHandle* handle;
    u8 category;
    u8 users;
    u8 keep;
};

struct ImageSpriteGroup;

struct ImageSprite {
    ImageSprite* prev;
    ImageSprite* next;
    ImageSpriteGroup* group;
    s32 set;
    s32 pictureId;
    ImageRef* ref;
    f32 pos[4];
    f32 corners[4][4];
    ScreenVertex screen[4];
    u8 colour[4];
    u8 ps2Colour[4];
    f32 ps2One;
    f32 scale[4];
    f32 rotation[3];
    u8 visible;
    u8 cull;               // bit 0 apply the back-face test, bit 1 found facing away
    u8 category;
    u8 dirty;
};

struct ImageSpriteGroup {
    ImageSprite* first;
    ImageSprite* last;
    f32 pos[4];            // z is the depth
    RenderEntry* entry;
    FrameNode* node;
    u8 count;
    u8 visible;
    u8 layer;              // stored; groups always go to layer 0
    u8 flags;              // bit 0 moved, bit 1 sprite list changed
};

struct ImsHeapPair {
    s32 load, keep;
};

// Set table and keys
void imsReset();
void imsClear();
void imsInitTable(int count, const ImageSetFileEntry* table);
void imsSetSetBases(int count, const ImageSetFileEntry* table);
void imsClearSetBases();
void imsSetCategorySizes(const u32* sizes);
void imsSetCategorySizesFrom(const u32* sizes);
void imsSetAuxTable(int count, const void* table);
int imsGetCount();
u32 imsKeyOf(int set, int pictureId, int category);
u32 imsImageKey(int set, int pictureId, int category);
u32 imsImageKey0(int set, int pictureId);
void imsInitByteMaps(int size);
void imsByteMapRelease(int set, int pictureId);
void imsResetByteMaps();
u8* imsByteMap(int set);   // null without maps
const ImageSetFileEntry* imsBootFileTable();

// Loading and data
void imsLoad(int set, const ImsHeapPair* heaps);
void imsLoadCur(int set);
void imsOnLoaded(const FileLoadResult* result);
void imsUnload(int set);
int imsIsLoaded(int set);
void* imsGetData(int set);
s32 imsGetDataSize(int set);
ImageSetEntry* imsGetEntry(int set);
ImageSetEntry* imsGetEntryAny(int set);
void imsMoveData(int set, void* newAddress);
// 1 when an image-set file of `size` bytes has its tables, pictures and palettes inside it.
int imsCheckFile(const void* data, u32 size);
void imsRelocate(ImageSetEntry* entry, void* data);
void imsUnrelocate(ImageSetEntry* entry);
ImageRecord* imsFindImage(int set, int pictureId, int category);

// Cache
ImageRef* imsRefNew(int set, int pictureId, int category);
ImageRef* imsRefFind(int set, int pictureId, int category);
ImageRef* imsRefFirst();
void imsRefLink(ImageRef* ref);
void imsRefUnlink(ImageRef* ref);
void imsRefRetain(ImageRef* ref);
void imsRefRelease(ImageRef* ref);
void imsRefFree(ImageRef* ref);
void imsRefPurge();
void imsRefsShift(u32 oldAddress, u32 newAddress);
const s16 (*imsGetUvTexel(const ImageRef* ref))[2];
const f32 (*imsGetUvNorm(const ImageRef* ref))[3];
// Unpacks a picture through the scratchpad into its texture; 0 when it does not unpack to its size.
int imsDecodePicture(ImageRef* ref);

// Sprites and groups
ImageSprite* imsSpriteNew(int set, int pictureId, int category);
void imsSpriteFree(ImageSprite* sprite);
void imsSpriteSetAlpha(ImageSprite* sprite, u8 alpha);
void imsSpriteSetVisible(ImageSprite* sprite, int on);
void imsSpriteSetBackfaceTest(ImageSprite* sprite, int on);
void imsSpriteSetPos(ImageSprite* sprite, const f32* pos);
ImageSpriteGroup* imsGroupNew();
void imsGroupFree(ImageSpriteGroup* group);
ImageSprite* imsGroupAdd(ImageSpriteGroup* group, int set, int pictureId, int category);
ImageSprite* imsGroupRemove(ImageSpriteGroup* group, ImageSprite* sprite);
void imsGroupSetAlpha(ImageSpriteGroup* group, u8 alpha);
void imsGroupSetVisible(ImageSpriteGroup* group, int on);
void imsGroupSetPos(ImageSpriteGroup* group, const f32* pos);
void imsGroupUpdate(void* group);   // frame-node callback
void imsGroupDraw(void* group);     // render-entry callback
void imsGroupDrawSprites(ImageSpriteGroup* group);
