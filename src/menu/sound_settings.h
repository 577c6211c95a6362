// The sound settings screen: six rows of the user's sound settings (an exit
// row, two choices and three volumes with meters) drawn with the set-up
// screens' scene toolkit. Volumes are heard as they change; CROSS on the top
// row keeps the values, TRIANGLE there restores the stored ones.
#pragma once

#include "console/types.h"
#include "screens/setup/value_list.h"

struct S1oObj;
struct S1oNode;
struct MnMeter;
struct MnCmncsrWork;
struct LayoutRes;

inline constexpr int kMnSoundRows = 6;
inline constexpr int kMnSoundObjects = 12, kMnSoundNodes = 10;

struct MnSoundSetState {
    MstValueRow rows[kMnSoundRows];
    u8 row;
    s8 decision;     // 1 leave without saving, 2 leave saving
    s8 step;         // 0..3
    s8 closeStep;    // 0..5
    LayoutRes* layout;
    S1oObj* objs[kMnSoundObjects];
    S1oNode* nodes[kMnSoundNodes];
    MnMeter* meters[3];
    MnCmncsrWork* cursor;
    u32 job;
    u8 savedPad;
    u8 padSaved;
};

int mnSoundSetStep(s32 arg);   // 1 once the screen has closed
int mnSoundSetAbort();         // the teardown job of a broken connection
const MnSoundSetState& mnSoundSetState();

// The settings block's bytes the rows keep.
inline constexpr int kMnSoundByteRow1 = 1, kMnSoundByteRow2 = 6, kMnSoundByteStream = 2, kMnSoundByteCat0 = 3,
                     kMnSoundByteCat1 = 4;
inline constexpr u32 kMnSoundTitleMsg = 0x60001;
inline constexpr u32 kMnSoundApplyCmd = 0x82000004;

// The user's sound settings block (a spare one without a database), and the
// apply that makes the stored output and volumes heard.
u8* mnSoundSetBlock();
void mnSoundSetApply();
// The sound output is shown with 1 and 2 the other way round from the stored byte.
inline s16 mnSoundOutputSwap(int v) { return s16(v == 1 ? 2 : v == 2 ? 1 : v); }
