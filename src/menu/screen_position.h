// The screen position screen: the picture's horizontal and vertical offsets
// (-15..15) moved with the set-up pad's directions and shown in a message
// window; CROSS keeps them in the user's settings, TRIANGLE restores them.
#pragma once

#include "console/types.h"

struct MnMsgWinWork;
struct S1oObj;
struct LayoutRes;

inline constexpr s16 kMnScreenPosLimit = 15;
inline constexpr int kMnScreenPosH = 16, kMnScreenPosV = 18;   // settings block offsets of the two words
inline constexpr u32 kMnScreenPosMsg = 0xce001a;
inline constexpr u32 kMnScreenPosLabelH = 0xce001b, kMnScreenPosLabelV = 0xce001c;

struct MnScreenPosState {
    s8 step;        // 0..3
    s8 closeStep;   // 0..2
    MnMsgWinWork* win;
    LayoutRes* layout;
    S1oObj* obj;
    s16 h, v;
    s8 decision;    // 1 cancel, 2 decide
    u8 savedPad;
    u8 padSaved;
};

int mnScreenPosStep();   // 1 once the screen is done
const MnScreenPosState& mnScreenPosState();
// The stored offsets of the settings block.
s16 mnScreenPosStored(int which);   // 0 horizontal, 1 vertical
