// Screen layouts: layout files relocated in place and registered by key with
// their texture slots and font ids, instances that play their animations and
// draw their scenes, and the text boxes and anchors objects hang on.
#pragma once

#include "console/types.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/texture_handle.h"

#include <cstddef>

struct TextObj;
struct SpriteList;
struct Sprite;
struct MsgTable;
struct FileLoadResult;

// ---- file format (little-endian; offsets from the file start, addresses once relocated)

struct LayoutTable {
    u32 count;
    u32 array;   // count u32 offsets
};

struct LayoutFileHeader {
    u32 textures;   // each a LayoutTable
    u32 scenes;
    u32 anims;
    u32 fonts;
};
static_assert(sizeof(LayoutFileHeader) == 16);

struct LayoutScene {
    u8 partCount;
    u8 textCount;
    u8 anchorCount;
    u8 unused3;
    s16 x, y, z;
    u16 unused10;
    u32 parts;     // partCount u32 offsets of LayoutPart
    u32 texts;     // textCount LayoutTextBox
    u32 anchors;   // anchorCount LayoutAnchor
};
static_assert(sizeof(LayoutScene) == 24);

struct LayoutPart {
    u8 unused0;
    u8 backface;
    u8 vertexColours;
    u8 texSlot;
    u16 vertexCount;
    u8 colour[4];   // 0..128
    s16 x, y, z;
    u32 positions;  // {s16 x, y, z} per vertex
    u32 uvs;        // {s16 u, v} per vertex, 1/4096
    u32 colours;    // RGBA 0..128 per vertex; relocated only with the flag
};
static_assert(sizeof(LayoutPart) == 28);
static_assert(offsetof(LayoutPart, positions) == 16);

struct LayoutTextBox {
    u8 unused0;
    u8 fontSlot;
    u8 flags;       // bits 0-2 h-align, bit 3 shrink, bits 4-5 v-align
    u8 unused3;
    s16 x, y, z, w, h;
    u8 edgeMode;
    u8 colourIndex;
    u16 id;
    u16 unused18;
    u32 msgId;
};
static_assert(sizeof(LayoutTextBox) == 24);

struct LayoutAnchor {
    u16 unused0;
    u16 id;
    s16 x, y, z, w, h;
};
static_assert(sizeof(LayoutAnchor) == 14);

struct LayoutAnim {
    u16 frameCount;
    u8 endMode;     // 1 stop at the end, otherwise wrap
    u8 unused3;
    u32 frames;     // frameCount LayoutFrame
    u32 second;     // relocated, never read
};
static_assert(sizeof(LayoutAnim) == 12);

struct LayoutFrame {
    u16 scene;
    u16 duration;   // ticks
};
static_assert(sizeof(LayoutFrame) == 4);

// ---- resources

struct LayoutTexSlot {
    u32 id;
    TexRef ref;     // goes dead when the texture is freed
    u32 unused;
};
// Slot arrays live on the console heap: the record keeps its size.
static_assert(sizeof(LayoutTexSlot) == 16);

struct LayoutInst;

struct LayoutRes {
    LayoutRes* prev;
    LayoutRes* next;
    u32 key;
    u8* data;
    LayoutTable* scenes;
    LayoutTexSlot* slots;
    s32* fontIds;
    s32 instCount;
    LayoutInst* firstInst;
    LayoutInst* lastInst;
    u8 grouped;
};

struct LayoutGroup {
    LayoutGroup* prev;
    LayoutGroup* next;
    u32 key;
    s32 count;
    LayoutRes** members;
};

// {load heap, keep heap}
struct LayoutHeaps {
    s32 load;
    s32 keep;
};

// 1 when a layout file of `size` bytes keeps every table, record and name
// inside itself, aligned, with every frame naming a scene that exists. Takes
// files relocated or not.
int lytCheck(const void* data, u32 size);
void lytRelocate(void* data);
// The same, walking the tables of `source` (a copy of the file as it was checked).
void lytRelocateFrom(void* data, const void* source);

void lytLoad(u32 fileId, const LayoutHeaps* heaps);
void lytLoadCur(u32 fileId);
void lytLoadGroup(u32 fileId, const LayoutHeaps* heaps);
void lytLoadGroupCur(u32 fileId);
void lytOnLoaded(const FileLoadResult* result);
void lytOnGroupLoaded(const FileLoadResult* result);
// Null for null or refused data or a key that is registered (the data is then not used).
LayoutRes* lytRegister(u32 key, void* data, u32 size, s32 heap);
void lytRegisterGroup(u32 key, void* data, u32 size, s32 heap);
LayoutRes* lytFind(u32 key);
LayoutGroup* lytFindGroup(u32 key);
void lytUnload(u32 key);
void lytUnloadGroup(u32 key);
void lytBindTextures(LayoutRes* layout, s32 heap);
void lytRebindTextures(LayoutRes* layout);
void lytRebindAllTextures();
int lytSetTextureSlot(LayoutRes* layout, int slot, TexHandle* handle);
u32 lytGetTextureCount(const LayoutRes* layout);
u32 lytGetFontCount(const LayoutRes* layout);
u32 lytGetSceneCount(const LayoutRes* layout);
LayoutScene* lytGetScene(const LayoutRes* layout, int index);
int lytGetAnimCount(const LayoutRes* layout);
LayoutAnim* lytGetAnim(const LayoutRes* layout, int index);
LayoutFrame* lytGetFrameEntry(const LayoutRes* layout, int anim, s16 frame);
void lytResLinkInst(LayoutRes* layout, LayoutInst* inst);
void lytResUnlinkInst(LayoutRes* layout, LayoutInst* inst);
void lytFreeAllInst(LayoutRes* layout);
void lytResetList();
const LayoutRes* lytFirst();

// ---- instances

struct LayoutPartWork {
    ScreenVertex* verts;
    ScreenVertex* screen;   // the same area
    u8* spare;
    f32 (*uv)[2];
    u16 count;
    u8 hidden;
};

struct LayoutAttach;

struct LayoutInst {
    LayoutInst* gprev;
    LayoutInst* gnext;
    LayoutInst* prev;
    LayoutInst* next;
    s32 attachCount;
    LayoutAttach* firstAttach;
    LayoutAttach* lastAttach;
    LayoutScene* scene;
    LayoutFrame* frame;
    s32 workCount;
    LayoutPartWork* work;
    LayoutRes* layout;
    FrameNode* node;
    RenderEntry* entry;
    f32 depth;
    f32 minDepth, maxDepth;
    u32 animIndex;
    LayoutAnim* anim;
    s16 ticks;
    s16 frameIndex;
    u32 drawSize;
    u8 colour[4];   // 0..128
    f32 colourOne;
    f32 colourScale[4];   // [3] is the opacity
    f32 pos[4];
    f32 scale[4];
    f32 rotation[3];
    f32 uvOffset[2];
    u8 visible;
    u8 layer;
    u8 dirty;       // bit 0 vertices, bit 1 texture coordinates
    u8 direction;   // 0 forward, 1 backward
    u8 playState;   // 0 stopped, 1 held, 2 playing
    u8 colourMode;
    LayoutAttach* heldBy;   // the attachment whose child this is
};

LayoutInst* lytNewInst(LayoutRes* layout);
LayoutInst* lytNewInstManual(LayoutRes* layout);
LayoutInst* lytInstNew(LayoutRes* layout, int autoUpdate);
void lytFreeInst(LayoutInst* inst);
void lytInstLink(LayoutInst* inst);
void lytInstUnlink(LayoutInst* inst);
void lytResetInstList();
void lytResetLists();

void lytSetAnim(LayoutInst* inst, int index);
void lytSetFrame(LayoutInst* inst, s16 index);
void lytSetPlayState(LayoutInst* inst, int state);
void lytSetPlayDir(LayoutInst* inst, int dir);
int lytGetPlayState(const LayoutInst* inst);
int lytGetFrameIndex(const LayoutInst* inst);
int lytGetFrameCount(const LayoutInst* inst);

void lytSetPos(LayoutInst* inst, const f32* pos);
void lytSetDepth(LayoutInst* inst, f32 z);
void lytSetScale(LayoutInst* inst, const f32* scale);
void lytSetRotation(LayoutInst* inst, const f32* rotation);
void lytSetColor(LayoutInst* inst, const u8* rgba);
void lytSetAlpha(LayoutInst* inst, u8 alpha);
void lytSetOpacity(LayoutInst* inst, int value);
void lytSetColorScale(LayoutInst* inst, const f32* scale);
void lytSetColorMode(LayoutInst* inst, int mode);
void lytSetLayer(LayoutInst* inst, int layer);
void lytSetVisible(LayoutInst* inst, int on);
void lytGetPos(const LayoutInst* inst, f32* out);
f32 lytGetDepth(const LayoutInst* inst);
int lytGetLayer(const LayoutInst* inst);
int lytIsVisible(const LayoutInst* inst);
f32 lytGetMinDepth(const LayoutInst* inst);

void lytUpdate(LayoutInst* inst);
void lytUpdateDraw(void* inst);   // frame-node callback
void lytDraw(void* inst);         // render-entry callback
u32 lytDrawSize(const LayoutInst* inst);
void lytSetClamp(u32 low, u32 high);

// ---- text boxes, anchors and attachments

enum : u32 { LYT_ATTACH_TEXT = 0, LYT_ATTACH_SPRITES = 1, LYT_ATTACH_CHILD = 2 };

using LytAttachUpdateFn = void (*)(LayoutAttach* a, LayoutInst* inst, LayoutTable* scenes, LayoutScene* scene);
using LytAttachDestroyFn = void (*)(LayoutAttach* a);

struct LayoutAttach {
    u32 kind;
    u32 rectId;
    const void* rect;
    void* object;
    LayoutInst* owner;
    LytAttachUpdateFn update;
    LytAttachDestroyFn destroy;
    LayoutAttach* prev;
    LayoutAttach* next;
    u8 dirty;
    u8 flags;   // bit 0 keep the sprites' own size
};

const void* lytFindPart(const LayoutInst* inst, int kind, s32 id);   // kind 0 part, 1 text box, 2 anchor
int lytGetTextAlign(const LayoutInst* inst, u32 boxId);
int lytGetTextFont(const LayoutInst* inst, u32 boxId);
s32 lytGetTextMsgId(const LayoutInst* inst, u32 boxId);
f32* lytGetTextRect(const LayoutInst* inst, u32 boxId, f32* out);
f32* lytGetAnchorRect(const LayoutInst* inst, f32* out, u32 anchorId);
f32 lytGetAnchorDepth(const LayoutInst* inst, u32 anchorId);

LayoutAttach* lytAttachText(LayoutInst* inst, u32 boxId, const char* string);
LayoutAttach* lytAttachTextAt(LayoutInst* inst, const LayoutTextBox* box, u32 boxId, const char* string);
LayoutAttach* lytAttachMsgText(LayoutInst* inst, const MsgTable* table, u32 boxId);
void lytDetachText(LayoutAttach* a);
void lytSetTextPalette(int count, const u8 (*entries)[4]);

LayoutAttach* lytAttachSprites(LayoutInst* inst, u32 anchorId);
Sprite* lytAttachSpritesAdd(LayoutAttach* a);
Sprite* lytAttachSpritesRemove(LayoutAttach* a, Sprite* sprite);
void lytAttachSetFlags(LayoutAttach* a, u8 bits);
void lytDetachSprites(LayoutAttach* a);

LayoutAttach* lytAttachChild(LayoutInst* inst, LayoutRes* layout, u32 anchorId);
int lytDetachChild(LayoutAttach* a);

LayoutAttach* lytAttachNew(LayoutInst* inst);
int lytAttachUnlink(LayoutAttach* a);
u32 lytAttachGetKind(const LayoutAttach* a);   // 0 text object, 1 sprite list, 2 child instance; 3 for null
void lytFreeAttachments(LayoutInst* inst);
void lytRebindAttachments(LayoutInst* inst);
