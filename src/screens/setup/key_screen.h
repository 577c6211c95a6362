// The strategy-key screen: the controllers' strategy keys edited on a working
// copy, saved through save dialog 62 on request, and confirmed on leaving
// when they changed.
#pragma once

#include "console/types.h"

inline constexpr u32 kMstKeyRecordStride = 54, kMstKeyRecordUsed = 36;
inline constexpr u32 kMstKeySaveDialog = 62;

struct MstKeyScreen {
    u8 step;
    u8 leaveStep;
    u8 changed;
    u8 confirmPending;
    u8 reentry;
    u8 redraw;              // pending redraw bits 1, 2, 4, 8
    u8 pad;                 // the pad of the user who runs it
    u8 dialogAnswer;
    u32 job;
    u8 working[8][kMstKeyRecordStride];
    u8 saved[8][kMstKeyRecordStride];
};

MstKeyScreen* mstKeyScreen();
int mstKeyScreenStep();           // 1 once the screen has closed
void mstKeyScreenEnter(int pad);
int mstKeyScreenFrame(int pad);   // the overlay's answer: 1 leave, 11 save
int mstKeyScreenLeaveStep();      // 1 when done
int mstKeyScreenClose();          // the close job: 1 when done
void mstKeyScreenInit(u8* record);
void mstKeyScreenSetPad(int pad);
