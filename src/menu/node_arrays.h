// Node arrays from layouts: the texts, sprite lists and child layouts that a
// screen attaches to a layout instance's text boxes and anchors, kept in
// numbered slots; node sets built from a constant description; placement of
// sprites and text pictures relative to anchors.
#pragma once

#include "console/types.h"

// These types are named only through pointers here, so the header compiles without their
// definitions; a source file that reads their fields has to include their own headers as well.
struct LayoutInst;
// MnNode below is an alias of this type, so a node pointer and a LayoutAttach pointer pass for
// each other without a cast.
struct LayoutAttach;
struct Sprite;
struct SpriteList;
struct TexHandle;
struct TextTexture;

using MnNode = LayoutAttach;
using MnTextFilter = const char* (*)(const char* text);
using MnChildFn = void (*)(LayoutInst* child);
using MnSpriteSetFn = void (*)(Sprite* sprite, int index, s32 value, s32 firstValue);

// slots points at a table of node pointers, not at the nodes, so an entry can be changed or nulled
// while the node it pointed at stays where it is. count goes with it because the table carries no
// length.
struct MnNodeArray {
    MnNode** slots;
    s32 count;
};
struct MnNodeSet {
    LayoutInst* inst;
    MnNodeArray* arrays[3];   // 0 sprite lists, 1 texts, 2 child layouts
};

struct MnNodeTextEntry {
    s32 slot;
    MnTextFilter filter;
    u32 box;
};
struct MnNodeColourEntry {
    s32 slot;
    u8 rgba[4];
};
// The entry names no layout: mnNodeArrayAddChildren takes one layoutId for the whole table, so the
// children of one call share it and differ by slot, anchor, anim and callback.
struct MnNodeChildEntry {
    s32 slot;
    MnChildFn callback;
    u32 anchor;
    s32 anim;
};
// Its table is applied to a SpriteList, not to a MnNodeArray, hence an index here where the text,
// colour and child entries have a slot.
struct MnNodeSpriteEntry {
    s32 index;
    MnSpriteSetFn callback;
    s32 value;
};
struct MnKeyedValue {
    s32 key;
    u32 word;
    s32 value;
};
// Each table is a pointer to const entries with its length in the count after it; change the two
// together, as nothing in the entries marks an end.
struct MnNodeSetDesc {
    u32 lead[2];
    u32 hiddenSprites;
    u32 spriteAnchor;
    const MnNodeSpriteEntry* sprites;
    s32 spriteCount;
    const MnNodeTextEntry* texts;
    s32 textCount;
    const MnNodeColourEntry* colours;
    s32 colourCount;
    const MnNodeChildEntry* children;
    s32 childCount;
};

MnNodeArray* mnNodeArrayCreate(int n);
void mnNodeArrayFree(MnNodeArray* a);
int mnNodeArrayCount(const MnNodeArray* a);
MnNode* mnNodeArrayGet(const MnNodeArray* a, int slot);
int mnNodeArraySet(MnNodeArray* a, int slot, MnNode* node);
void mnNodeArrayDestroy(MnNodeArray* a, int slot);
void mnNodeArraySetTextDepth(MnNodeArray* a, f32 depth);
void mnNodeArraySetTextVisible(MnNodeArray* a, int on);
// alpha is a u8, so a wider value is cut to its low eight bits on the way in: 256 arrives as 0 and
// 300 as 44. Clamp a running fade before the call.
void mnNodeArraySetTextAlpha(MnNodeArray* a, u8 alpha);
void mnNodeArraySetColors(MnNodeArray* a, const MnNodeColourEntry* entries, int count);
void mnNodeArrayAddTexts(MnNodeArray* a, LayoutInst* inst, const MnNodeTextEntry* entries, int count);
void mnNodeArrayRefreshTexts(MnNodeArray* a, LayoutInst* inst, const MnNodeTextEntry* entries, int count);
MnNode* mnNodeAttachText(LayoutInst* inst, u32 box, const char* text);
void mnNodeArrayAddChildren(MnNodeArray* a, LayoutInst* inst, const MnNodeChildEntry* entries, int count, u32 layoutId);
MnNode* mnLayoutSpriteNode(LayoutInst* inst, u32 anchor, int count);
MnNode* mnLayoutSpriteNodeKind1(LayoutInst* inst, u32 anchor, int count);
void mnSpriteListApply(const MnNodeSpriteEntry* entries, int count, SpriteList* list);
s32 mnTableLookup(const MnKeyedValue* table, int count, s32 key);

MnNodeSet* mnNodeSetCreate(u32 layoutId, int anim);
LayoutInst* mnLayoutInstNew(u32 layoutId, int anim);
void mnNodeSetBuild(MnNodeSet* set, const MnNodeSetDesc* desc, u32 childLayoutId);
void mnNodeSetSetLayer(MnNodeSet* set, int layer);
void mnNodeSetSetVisible(MnNodeSet* set, int on);
void mnNodeSetSetAlpha(MnNodeSet* set, u8 alpha);
void mnNodeSetSetOpacity(MnNodeSet* set, int value);
void mnNodeSetFree(MnNodeSet* set);
MnNodeArray* mnNodeSetArray(const MnNodeSet* set, int index);
void mnNodeSetPutArray(MnNodeSet* set, MnNodeArray* a, int index);
LayoutInst* mnNodeSetInst(const MnNodeSet* set);

f32* mnAnchorPos(f32* out, const LayoutInst* inst, u32 anchor);
f32* mnAnchorRectRel(f32* out, const LayoutInst* inst, u32 anchor, const f32* origin, const f32* size);
void mnSpriteSetAnchorRect(Sprite* s, const LayoutInst* inst, u32 a, u32 b, const f32* size);
void mnSpriteSetTexAnchor(Sprite* s, TexHandle* tex, const s16* texel, const f32* size, const LayoutInst* inst, u32 a, u32 b);
// The side's match emblem (mnMatchSlotTex) on the sprite, shown; with an
// instance the sprite takes anchor a's rectangle relative to anchor b.
void mnSpriteSetImagePos(Sprite* s, int side, int large, const LayoutInst* inst, u32 a, u32 b);
void mnNodeFitTextTexture(Sprite* s, const TextTexture* t, const LayoutInst* inst, u32 a, u32 b, int align, const f32* size);
int mnNodeShowNumber(Sprite** sprites, s32 value, int count, int listIndex, const LayoutInst* inst, u32 a, u32 b);

// The second names other screens call these by.
inline void mnSpritePlaceAtPart(Sprite* s, const LayoutInst* inst, u32 a, u32 b, const f32* size) {
    // Passes the arguments on in the same order, so a change to mnSpriteSetAnchorRect reaches
    // callers of both names.
    mnSpriteSetAnchorRect(s, inst, a, b, size);
}
inline void mnSpriteSetTexAt(Sprite* s, TexHandle* tex, const s16* texel, const f32* size, const LayoutInst* inst, u32 a,
                             u32 b) {
    mnSpriteSetTexAnchor(s, tex, texel, size, inst, a, b);
}
