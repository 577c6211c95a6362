// The message window: a framed dialog with text lines and up to two choices,
// or page arrows. The owner updates it each frame and steers its cursor.
#pragma once

#include "console/types.h"

inline constexpr int kMsgWinLines = 2;
inline constexpr int kMsgWinChoices = 2;
inline constexpr u32 kMsgWinTextSize = 512;

struct MnMsgWinData {
    const char* lines[kMsgWinLines];
    const char* choices[kMsgWinChoices];  // null: no choice
};

struct MnMsgWin {
    s32 state;        // 0 filled, 1-2 opening, 3-4 open, 5-6 closing (6 hidden), 7 closed
    s32 layer;
    s32 cursor;
    s32 choiceCount;
    s32 innerMode, frameMode;
    s32 rect[4];
    s32 arrows, arrowsVisible;
    s32 lineAlign[kMsgWinLines];
    s32 font, z;
    char lines[kMsgWinLines][kMsgWinTextSize];
    char choices[kMsgWinChoices][64];
};

MnMsgWin* mnMsgWinCreateByZ(int font, int z);  // null when no memory
s32 mnMsgWinDelete(MnMsgWin* w);
void mnMsgWinUpdate(MnMsgWin* w);
int mnMsgWinGetStat(const MnMsgWin* w);  // 0 not opened, 1 opening, 2 open, 3 closing, 4 closed; -1 none
void mnMsgWinSetData(MnMsgWin* w, const MnMsgWinData* data);
void mnMsgWinSetDataOpen(MnMsgWin* w, const MnMsgWinData* data);
void mnMsgWinOpenStd(MnMsgWin* w);
void mnMsgWinSetCursor(MnMsgWin* w, int cursor);
void mnMsgWinSetLayer(MnMsgWin* w, int layer);
void mnMsgWinSetState(MnMsgWin* w, int state);
void mnMsgWinSetInnerPlace(MnMsgWin* w, int mode, int x, int y, int width, int height);
void mnMsgWinSetFramePlace(MnMsgWin* w, int mode);
void mnMsgWinSetLineAlign(MnMsgWin* w, int line, int flags);
void mnMsgWinAddArrows(MnMsgWin* w, f32 factor);
void mnMsgWinSetArrowsVisible(MnMsgWin* w, int visible);
