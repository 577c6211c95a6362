// The screen transition: a full-screen picture (or black through the screen
// fader) covers the screen before a change and uncovers it afterwards.
#pragma once

#include "console/types.h"

struct SpriteList;
struct Sprite;

struct MnTransState {
    SpriteList* list;
    Sprite* sprite;
    s16 alpha;
    s8 phase;         // 0 idle, 1 covering, 2 covered, 3 uncovering
    s32 fullSize;     // the next build uses the full-size UV rectangle
    s32 picture;      // 1 plain black through the fader
};

int mnTransFadeOutByZ(s32 picture, f32 z);   // 1 once covered
int mnTransFadeOut(s32 picture);             // depth 875
int mnTransFadeIn();                         // 1 once uncovered
int mnTransIsSpecialPic(s32 id);
void mnTransUseFullSize();
s32 mnTransGetPicture();
int mnTransGetPhase();
void mnTransClearPhase();
void mnTransDrop();
void mnTransRelease();   // the name the match flow calls mnTransDrop by

// The one texture that mode code leaves for the end of the next uncovering.
void mnTransSetPendingRelease(s32 langSlot, s32 textureId);
const MnTransState& mnTransState();
void mnTransForget();   // program start: nothing is held
