// The arrow box: a 16-pixel strip with animated arrows at its ends and arrow
// glyph texts, marking a value changed with left and right. All arrows move
// in step on the frame counter.
#pragma once

#include "console/types.h"

struct Widget;

inline constexpr int kMnArrowPeriod = 46;

struct MnArrowBox {
    s32 kind;        // 0..19
    f32 x, y, w, h;  // h is 16
    Widget* root;
    Widget* group;
    Widget* icons[2];   // left, right
    Widget* texts[2];
};

MnArrowBox* mnArrowBoxCreate(int kind, const f32* rect);
void mnArrowBoxSetVisible(MnArrowBox* box, int on);
void mnArrowBoxSetSide(MnArrowBox* box, int side, int on);
void mnArrowBoxSetTextVisible(MnArrowBox* box, int side, int on);
void mnArrowBoxSetPos(MnArrowBox* box, const f32* pos);
f32* mnArrowBoxGetPos(const MnArrowBox* box, f32* out);
void mnArrowBoxSetZ(MnArrowBox* box, f32 z);
void mnArrowBoxSetLayer(MnArrowBox* box, int layer);
void mnArrowBoxSetAlpha(MnArrowBox* box, u8 alpha);
void mnArrowBoxSetAnim(MnArrowBox* box, int mode);
void mnArrowBoxDelete(MnArrowBox* box);
// Brings a playing arrow's animation to the shared frame (also for the comparison list's arrows).
void mnArrowInStep(Widget* icon);
