// Utility: the on-screen keyboard dialog. A grid of keys the pad moves over:
// the direction buttons move the cursor, CROSS types the key under it,
// SQUARE rubs out the last character, START confirms the text and TRIANGLE
// cancels. The dialog reads the pad itself on each update.
#pragma once

#include "console/types.h"
#include "console/utility_install.h"

inline constexpr int kOskTextMax = 64;   // characters the dialog holds, terminator included

struct SceUtilityOskParam {
    SceUtilityDialogCommon base;
    s32 maxLength;          // characters the user may type (clamped to kOskTextMax - 1)
    s32 outcome;            // written by the dialog: 1 confirmed, 2 cancelled
    char text[kOskTextMax]; // in: the initial text; out: the typed text, always terminated
};
static_assert(sizeof(SceUtilityOskParam) == 120);

enum : s32 { PSP_UTILITY_OSK_CONFIRMED = 1, PSP_UTILITY_OSK_CANCELLED = 2 };

int sceUtilityOskInitStart(SceUtilityOskParam* params);
int sceUtilityOskGetStatus();
int sceUtilityOskUpdate(int n);
int sceUtilityOskShutdownStart();

namespace utility {

inline constexpr int kOskColumns = 10, kOskRows = 4;
char oskKey(int column, int row);   // the key at a cell; 0 outside the grid
int oskCursor();                    // row * kOskColumns + column
void resetOsk();                    // no dialog running

}  // namespace utility
