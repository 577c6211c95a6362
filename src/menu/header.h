// The title header of the menu screens: a bar in one of nine styles drawn by
// layout instances, and a title from a message id or a string.
#pragma once

#include "console/types.h"

struct LayoutInst;
struct LayoutAttach;
struct MnTask;

inline constexpr u32 kMnHeaderLayout = 0x10043, kMnHeaderLayoutAB = 0x10040, kMnHeaderTexture = 0x4e69;
inline constexpr int kMnHeaderTitleSize = 128;

struct MnHeaderState {
    s32 style;          // 9 none
    s32 msgId;          // -1 when the title is a string
    const char* text;   // the caller's title string (not copied), or null
    u8 visible;
    u8 setupByte;
    u8 inst3Shown;
    u8 visible2;
};

int mnHeaderSetBasis(int style, s32 msgId, int visible);
void mnHeaderSetBasisByZ(int style, s32 msgId, int visible, int layer, f32 depth);
int mnHeaderSetStyle(int style);
void mnHeaderSetMsg(s32 msgId);
void mnHeaderSetMsgAt(s32 msgId, int layer, f32 depth);
void mnHeaderSetText(const char* text);
void mnHeaderSetVisible(int on);
void mnHeaderSetMainVisible(int on);
f32 mnHeaderGetDepth();
void mnHeaderSetDepth(f32 depth);
int mnHeaderIsActive();
void mnHeaderTerm();
int mnHeaderDelete();
void mnHeaderRestore(const MnHeaderState* saved);
const MnHeaderState* mnHeaderState();
LayoutInst* mnHeaderInst(int which);   // 0-3 the main instances, 4 A, 5 B
const char* mnHeaderTitle();           // the shown title text, or null
void mnHeaderForget();                 // program start
