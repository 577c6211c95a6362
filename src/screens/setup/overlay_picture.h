// The overlay picture: a small sprite group that fades in over the set-up
// screens while data load, driven by a menu task tagged "init_obj". One at a
// time; a second creation replaces the first.
#pragma once

#include "console/types.h"

struct SpriteList;
struct MnRenderPair;
struct MnTask;

inline constexpr u32 kMstOverlayPicTexture = 20049;
inline constexpr u8 kMstOverlayPicAlpha = 125, kMstOverlayPicFadeStep = 16;

struct OverlayPicture {
    SpriteList* list;
    MnRenderPair* pair;
    u8 alpha;        // 0-125
    u8 target;
    u8 visible;
    u8 mode;         // 0 hidden, 1 shown
    MnTask* task;
};

void mstOverlayPicCreateA();   // sprite set 1
void mstOverlayPicCreateB();   // sprite set 0
void mstOverlayPicBuild(OverlayPicture* record, int set);
void mstOverlayPicSetMode(s32 mode);
void mstOverlayPicStep();
int mstOverlayPicTask(void* work);
void mstOverlayPicDelete();
int mstOverlayPicExists();
const OverlayPicture* mstOverlayPic();
