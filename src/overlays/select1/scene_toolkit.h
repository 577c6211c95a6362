// The set-up screens' scene toolkit of the select1 overlay: layouts opened by
// key, objects that are instances of one layout animation, their text boxes
// as nodes, their anchors as places, and the toolkit's two text colours.
#pragma once

#include "console/types.h"

struct LayoutRes;
struct LayoutInst;
struct LayoutAttach;
struct S1oObj;

struct S1oNode {
    S1oObj* owner;
    u32 box;
    LayoutAttach* text;
};

inline constexpr int kS1oNodes = 16;
struct S1oObj {
    LayoutInst* inst;
    S1oNode nodes[kS1oNodes];
    u8 owned;   // the toolkit frees the instance with the object
    S1oObj* next;
};

// x, y, w, h of an anchor and the spacing of the rows laid out from it (its height).
struct S1oPlace {
    f32 x, y, w, h;
    f32 spacing;
};

// A layout key of the layout list: a layout's file id, or a group member's
// (member << 24 | group file id). Null when it is not loaded.
LayoutRes* s1oLayoutOpen(u32 key);
// An object showing animation `part` of the layout at (x, y), on `layer` when above 0,
// shown when asked.
S1oObj* s1oPartCreate(LayoutRes* layout, int part, s32 x, s32 y, s32 layer, int shown);
// Takes an instance made elsewhere (a status icon); the toolkit frees it on release.
S1oObj* s1oObjAdopt(LayoutInst* inst);
S1oNode* s1oNodeChild(S1oObj* obj, int index);   // text box `index`; null without one
void s1oObjShow(S1oObj* obj, int on);
int s1oObjIsShown(const S1oObj* obj);
void s1oObjSetPos(S1oObj* obj, f32 x, f32 y);
int s1oObjGetPlace(const S1oObj* obj, S1oPlace* out, int place);   // 1 when the anchor exists
int s1oObjGetFrame(const S1oObj* obj);
void s1oObjSetFrame(S1oObj* obj, int frame);
void s1oColourPreset(u8* out, int preset);   // 2 normal, 3 highlight
void s1oNodeSetColour(S1oNode* node, const u8* colour);
void s1oNodeSetMessage(S1oNode* node, u32 msgId);
const char* s1oNodeText(const S1oNode* node);
f32 s1oNodeGetMetric(const S1oObj* obj, int what);   // 1: the object's depth
S1oObj* s1oObjRelease(S1oObj* obj);   // always null, for storing back
void s1oSceneClear();                 // releases every object the toolkit holds
int s1oObjCount();
