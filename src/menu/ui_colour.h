// The UI palette, the colour cycle and the render-state tools of the menus:
// texture-filter nodes, render pairs and clip windows.
#pragma once

#include "console/types.h"
#include "gfx2d/gs_state.h"

inline constexpr int kUiPaletteSize = 12;

const u8 (*mnUiColorPalette())[4];
int mnUiColorGet(int index, u8* out);
int mnUiColorTick();
int mnUiColorReset();
void mnUiColorRainbow(u8* out);
void mnUiColorRainbowDark(u8* out);
void mnUiColorRainbowLight(u8* out);
void mnUiColorPulse(u8* out);
void mnUiColorPulseAlpha(u8* out);
f32 mnUiColorPhase();
u16 mnUiColorWraps();

void mnFilterNodesInit();
void mnFilterNodesHide();
void mnFilterNodesTerm();
void mnFilterNodesForget();   // drops the pointers without freeing
void mnFilterNodeNearest(GsStateNode* node, f32 depth);
void mnFilterNodeLinear(GsStateNode* node, f32 depth);
GsStateNode* mnFilterNode(int which);   // 0 linear, 1 nearest

struct MnRenderPair {
    GsStateNode* node1;
    GsStateNode* node2;
    s32 shown;
};
MnRenderPair* mnRenderPairCreate(f32 depthA, f32 depthB);
int mnRenderPairShow(MnRenderPair* pair);
int mnRenderPairHide(MnRenderPair* pair);
void mnRenderPairSetDepths(MnRenderPair* pair, f32 depthA, f32 depthB);
void mnRenderPairSetLayer(MnRenderPair* pair, int layer);
void mnRenderPairFree(MnRenderPair* pair);

struct MnClipWin {
    GsStateNode* node1;
    GsStateNode* node2;
    f32 rect[4];        // x, y, w, h from the screen centre
    f32 depthA, depthB;
};
MnClipWin* mnClipWinCreate(const f32* rect, f32 depthA, f32 depthB);
struct LayoutRes;
struct LayoutInst;
MnClipWin* mnClipWinFromLayout(LayoutRes* layout, int anim, u32 anchorA, u32 anchorB);
MnClipWin* mnClipWinFromInst(LayoutInst* inst, int anim, u32 anchorA, u32 anchorB);
void mnClipWinSetRect(MnClipWin* win, const f32* rect);
void mnClipWinSetPos(MnClipWin* win, f32 x, f32 y);
void mnClipWinSetActive(MnClipWin* win, int on);
void mnClipWinSetLayer(MnClipWin* win, int layer);
void mnClipWinFree(MnClipWin* win);
