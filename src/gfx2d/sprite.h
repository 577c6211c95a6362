// Sprite lists: quads or line strips drawn in one of five primitive kinds, at
// one depth on one render layer, self-updating or drawn by their owner.
#pragma once

#include "console/types.h"
#include "gfx2d/render_queue.h"
#include "gfx2d/texture_handle.h"

enum SpriteKind : u32 {
    SPR_FLAT = 0,          // untextured, corner 0's colour
    SPR_TEXTURED = 1,      // textured, corner 0's colour
    SPR_GOURAUD = 2,       // untextured, four corner colours
    SPR_TEXTURED_GOURAUD = 3,
    SPR_STRIP = 4,         // line strips, one colour per vertex
};
inline constexpr u32 kSprKindCount = 5;

// A colour in the earlier console's form: channels halved (255 -> 128), then 1.0.
struct SprPs2Colour {
    u8 rgba[4];
    f32 one;
};

struct SpriteList;

struct Sprite {
    SpriteList* list;
    Sprite* prev;
    Sprite* next;
    f32 pos[4];
    f32 corners[4][4];      // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    ScreenVertex screen[4];
    u8 colours[4][4];       // 8-bit RGBA per corner
    SprPs2Colour ps2[4];
    TexRef texture;         // read through sprGetTexture: it resolves to null once freed
    u64 uv[4];              // low word: u in bits 4-13, v in bits 20-29
    u32 pivot;              // 0 about the position, 1 about half the diagonal
    f32 scale[4];
    f32 rotation[3];
    u8 visible;
    u8 state;               // bit 0 back-face test wanted, bit 1 culled this frame, bit 2 lost texture logged
    u8 dirty;               // bit 0 geometry, bit 1 colour
    u8 scaled;
    u8 rotated;
};

struct SpriteStrip {
    SpriteStrip* prev;
    SpriteStrip* next;
    s32 count;
    f32 pos[4];
    f32 (*verts)[4];
    ScreenVertex* screen;
    SprPs2Colour* ps2;
    u8 (*colours)[4];
    u8 visible;
    u8 dirty;
};

struct SpriteList {
    void* first;            // Sprite for kinds 0-3, SpriteStrip for kind 4
    void* last;
    FrameNode* node;
    RenderEntry* entry;
    u32 kind;
    f32 origin[4];          // z is the depth
    u32 size;
    u16 count;
    s16 vertexTotal;
    u8 visible;
    u8 layer;
    u8 dirty;               // bit 0 geometry, bit 1 structure or colour
    u8 strips;              // 1 once the list holds strips: the kind must then be 4
};

// Lists
SpriteList* sprListNew();
SpriteList* sprListNewManual();
void sprListFree(SpriteList* list);
Sprite* sprListAdd(SpriteList* list);
SpriteStrip* sprListAddStrip(SpriteList* list, int n);
Sprite* sprListRemove(SpriteList* list, Sprite* sprite);
void* sprListGetAt(SpriteList* list, int index);
int sprListGetCount(const SpriteList* list);
void sprListSetKind(SpriteList* list, u32 kind);
void sprListSetLayer(SpriteList* list, int layer);
void sprListSetVisible(SpriteList* list, int on);
int sprListGetLayer(const SpriteList* list);
int sprListIsVisible(const SpriteList* list);
void sprListSetOrigin(SpriteList* list, const f32* origin);
void sprListGetOrigin(const SpriteList* list, f32* out);
f32 sprListSetDepth(SpriteList* list, f32 z);
f32 sprListGetDepth(const SpriteList* list);
void sprListSetSize(SpriteList* list, u32 size);
void sprListSetAlpha(SpriteList* list, u8 alpha);
void sprListSetColor(SpriteList* list, const u8* rgba);
void sprListUpdate(SpriteList* list);
void sprListUpdateDraw(void* list);   // frame-node callback
void sprListDraw(void* list);         // render-entry callback
int sprListAnyVisible(const SpriteList* list);
void sprListTransform(SpriteList* list);
void sprListDrawAll(SpriteList* list);

// Sprites
Sprite* sprAlloc();
void sprFree(Sprite* sprite);
void sprSetPos(Sprite* s, const f32* pos);
void sprSetCorner(Sprite* s, int i, const f32* corner);
void sprSetCorners(Sprite* s, const f32 (*corners)[4]);
void sprSetRect(Sprite* s, const f32* rect);   // {x, y, w, h}
void sprSetScale(Sprite* s, const f32* scale);
void sprSetRotation(Sprite* s, const f32* rotation);
void sprSetPivot(Sprite* s, u32 mode);
void sprSetVisible(Sprite* s, int on);
void sprSetBackfaceTest(Sprite* s, int on);
void sprSetColor(Sprite* s, const u8* rgba);
void sprSetCornerColors(Sprite* s, const u8 (*rgba)[4]);
void sprSetCornerColor(Sprite* s, int i, const u8* rgba);
void sprSetAlpha(Sprite* s, u8 alpha);
void sprSetCornerAlpha(Sprite* s, int i, u8 alpha);
void sprSetCornerAlphas(Sprite* s, const u8* alphas);
void sprSetTexture(Sprite* s, TexHandle* handle);   // a null handle changes nothing
void sprClearTexture(Sprite* s);                    // no texture: textured kinds skip the sprite
TexHandle* sprGetTexture(const Sprite* s);          // null when none was set or it has been freed
void sprSetUvRect(Sprite* s, const s16* rect);          // {u, v, w, h} texels
void sprSetUvCorners(Sprite* s, const s16 (*uv)[2]);
void sprSetUvNorm(Sprite* s, const f32 (*uv)[3]);
void sprGetPos(const Sprite* s, f32* out);
void sprGetCorners(const Sprite* s, f32* out);
void sprGetScale(const Sprite* s, f32* out);
void sprGetRotation(const Sprite* s, f32* out);
void sprGetAlpha(const Sprite* s, u8* out);
int sprIsVisible(const Sprite* s);
void sprGetUvNorm(const Sprite* s, f32 (*out)[3]);
void sprTransform(SpriteList* list, Sprite* s);
void sprConvertColors(Sprite* s);

// Strips
SpriteStrip* sprStripNew(int n);
void sprStripFree(SpriteStrip* strip);
void sprStripSetVertex(SpriteStrip* strip, int i, const f32* v);
void sprStripSetVertices(SpriteStrip* strip, int n, const f32 (*verts)[4]);
void sprStripSetPos(SpriteStrip* strip, const f32* pos);
void sprStripSetColor(SpriteStrip* strip, const u8* rgba);
void sprStripSetAlpha(SpriteStrip* strip, u8 alpha);
void sprStripSetVisible(SpriteStrip* strip, int on);

// Halving into the earlier console's form: 255 becomes 128, others shift right.
inline u8 sprHalve(u8 c) { return c == 255 ? 128 : u8(c >> 1); }
inline u32 sprPackRgba(const u8* c) { return u32(c[0]) | u32(c[1]) << 8 | u32(c[2]) << 16 | u32(c[3]) << 24; }
