// The common cursor: a self-animating highlight around a rectangle, one or two
// box parts pulsing in alpha and size, with held and decided looks.
#pragma once

#include "console/types.h"
#include "menu/box_parts.h"

struct MnTask;
struct LayoutInst;
struct TexHandle;

struct MnCmncsrWork {
    s32 kind;        // 0, 3, 5, 6, 7 or 8
    s32 state;       // 0 normal, 1 held, 2 decided
    u8 phase;        // kind 5: 0 pop-in, 1 pulse
    s8 frame;
    u8 alphaOverride;
    u8 visible;
    u8 spare[4];
    f32 pulse;
    f32 alphaScale;
    f32 rect[4];
    MnBoxPart a;
    MnBoxPart b;     // kind 0 only
    MnTask* task;
};

MnCmncsrWork* mnCmncsrSetSub(int kind);
MnCmncsrWork* mnCmncsrSetSubOnNode(int kind, void* parent);
MnCmncsrWork* mnCmncsrSetSubOnPart(int kind, LayoutInst* inst, u32 anchor);
int mnCmncsrSetRect(MnCmncsrWork* c, const f32* rect);
int mnCmncsrSetPos(MnCmncsrWork* c, f32 x, f32 y);
f32* mnCmncsrGetRect(const MnCmncsrWork* c, f32* out);
void mnCmncsrSetState(MnCmncsrWork* c, int state);
int mnCmncsrGetKind(const MnCmncsrWork* c);
void mnCmncsrSetKind(MnCmncsrWork* c, int kind);
void mnCmncsrSetVisible(MnCmncsrWork* c, int on);
void mnCmncsrSetAlpha(MnCmncsrWork* c, int alpha);
void mnCmncsrSetLayer(MnCmncsrWork* c, int layer);
void mnCmncsrSetZ(MnCmncsrWork* c, f32 z);
void mnCmncsrSetFrame(MnCmncsrWork* c, int frame);
void mnCmncsrDelete(MnCmncsrWork* c);

// Copies a texture onto a heap under a new id. The current heap is closed to
// fall-back allocations during the copy only; both heaps keep their limits.
TexHandle* mnTexCopyToHeap(u32 textureId, u32 newId, s32 heap);
// The same copy under the name the database's stage emblems use.
inline TexHandle* mnTexCopyOnHeap(u32 textureId, u32 newId, s32 heap) { return mnTexCopyToHeap(textureId, newId, heap); }
