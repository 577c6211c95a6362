// The widget tree: a root updated by its frame node, groups and frames that
// queue themselves and draw their subtrees in child order, leaves that wrap
// text objects, sprite lists, layout instances and render-state nodes, and
// the nine-piece frames and scroll bars drawn from the shared frame texture.
#pragma once

#include "console/types.h"
#include "gfx2d/render_queue.h"

struct TextObj;
struct SpriteList;
struct Sprite;
struct GsStateNode;
struct LayoutInst;
struct LayoutRes;
struct TexImage;

enum : u8 {
    WGT_ROOT = 0,
    WGT_GROUP = 1,
    WGT_FRAME = 2,
    WGT_TEXT = 8,
    WGT_SPRITES = 9,
    WGT_IMAGE_GROUP = 10,
    WGT_SCROLL_BAR = 11,
    WGT_STATE = 13,
    WGT_LAYOUT = 15,
};
enum : u8 { WGT_MOVED = 1, WGT_RESTYLED = 2 };

struct Widget;
using WgtUpdateFn = u32 (*)(Widget* node, const f32* origin);
using WgtDrawFn = void (*)(void* node);
using WgtDestroyFn = void (*)(Widget* node);

struct Widget {
    u8 type;
    u8 dirty;
    u8 visible;
    u8 level;
    u8 layer;
    u8 byParent;   // drawn by its parent: never queued itself
    f32 rect[4];
    f32 z;
    RenderEntry* entry;
    u32 baseSize;
    u32 totalSize;
    Widget* parent;
    Widget* first;
    Widget* last;
    Widget* prev;
    Widget* next;
    WgtUpdateFn update;
    WgtDrawFn draw;
    WgtDestroyFn destroy;
};

struct WgtRoot : Widget {
    FrameNode* node;
};
struct WgtGroup : Widget {
    f32 origin[4];
};
struct WgtText : Widget {
    u32 hAlign;   // bit 4 shrink
    u32 vAlign;
    u8 colour[4];
    TextObj* text;
};
struct WgtSprites : Widget {
    SpriteList* list;
    u32 kind;
};
struct WgtState : Widget {
    GsStateNode* node;
    s16 clip[4];
    u8 fullScreen;
    u8 bits;   // bit 0 clip in use, bit 1 test changed
};
struct WgtLayout : Widget {
    LayoutInst* inst;
};
struct WgtFrame : Widget {
    u8 style;
    u8 pieceCount;
    u8 inUse[9];
    u8 colour[4];
    f32 grid[16][4];
    ScreenVertex screen[16];
};
struct WgtBar {
    f32 size[2];
    u8 colour[4];
    u8 pieceCount;
    u8 inUse[3];
    f32 grid[8][4];
    ScreenVertex screen[8];
};
struct WgtScrollBar : Widget {
    u8 style;   // 0 along x, 1 along y
    f32 pos;
    WgtBar bars[2];   // track, thumb
};

// Tree
Widget* wgtNewRoot();
void wgtFreeRoot(Widget* root);
Widget* wgtAllocRoot(u8 type, u32 size);
Widget* wgtAlloc(Widget* parent, u8 type, u32 size);
void wgtFreeNode(Widget* node);
void wgtLink(Widget* parent, Widget* node);
void wgtUnlink(Widget* node);
void wgtFreeChildren(Widget* node);
void wgtSysInit();
void wgtRootUpdate(void* root);   // frame-node callback

// Common
int wgtSetRect(Widget* node, const f32* rect, const f32* minimum);
f32* wgtGetRect(const Widget* node, f32* out);
void wgtSetSize(Widget* node, f32 w, f32 h);
void wgtSetDepth(Widget* node, f32 z);
f32 wgtGetDepth(const Widget* node);
int wgtSetVisible(Widget* node, int on);
int wgtIsVisible(const Widget* node);
void wgtSetLayer(Widget* node, int layer);
void wgtSetSizeValue(Widget* node, u32 value);
void wgtSetDrawFn(Widget* node, WgtDrawFn draw);
void wgtEnqueue(Widget* node);
void wgtSetAlphaTree(Widget* node, u8 alpha);
void wgtDrawChildren(Widget* node);

// Leaves
Widget* wgtNewGroup(Widget* parent);
Widget* wgtNewText(Widget* parent, int font, const f32* margins, const char* string);
Widget* wgtNewTextEdged(Widget* parent, int font, const f32* margins, const char* string, int edgeMode,
                        const u8* edgeColours);
void wgtTextSetString(Widget* text, const char* string);
void wgtTextSetHAlign(Widget* text, u32 value);
void wgtTextSetVAlign(Widget* text, u32 value);
void wgtTextSetShrink(Widget* text);
void wgtTextClearShrink(Widget* text);
void wgtTextSetColor(Widget* text, const u8* rgba);
void wgtTextSetAlpha(Widget* text, u8 alpha);
const char* wgtTextGetString(Widget* text);
f32 wgtTextGetWidth(Widget* text);
void wgtTextSetEdge(Widget* text, int mode, const u8* colours);   // all dirty bits set when the edge changes
void wgtTextSetSpacing(Widget* text, const f32* spacing);         // {character, line}; restyled when it changes
Widget* wgtNewSprites(Widget* parent);
void wgtSpritesSetKind(Widget* widget, u32 kind);
Sprite* wgtSpritesAdd(Widget* widget);
void wgtSpritesRemove(Widget* widget, Sprite* sprite);
Widget* wgtNewState(Widget* parent);
void wgtStateSetTest(Widget* widget, u64 value);
void wgtStateResetTest(Widget* widget);
Widget* wgtNewLayout(Widget* parent, LayoutRes* layout);

// Frames and scroll bars
void wgtSetFrameTexture(u32 textureId);
u32 wgtFrameTexture();          // the id set last
TexImage* wgtGetFrameTexture(); // bound, or null
Widget* wgtNewFrame(Widget* parent);
void wgtFrameSetStyle(Widget* frame, int style);
void wgtFrameSetColor(Widget* frame, const u8* rgba);
void wgtFrameSetAlpha(Widget* frame, u8 alpha);
void wgtFrameDestroy(Widget* frame);
Widget* wgtNewScrollBar(Widget* parent);
f32 wgtScrollBarSetSize(Widget* widget, int bar, f32* size);
void wgtScrollBarSetPos(Widget* widget, f32 p);
void wgtScrollBarSetStyle(Widget* widget, int style);
void wgtScrollBarSetColor(Widget* widget, const u8* rgba);
void wgtScrollBarSetAlpha(Widget* widget, u8 alpha);
void wgtScrollBarDestroy(Widget* widget);
