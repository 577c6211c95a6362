// The platform layer: the earlier console's render-state words, colours, pad block
// and clock record, translated for this console; a few small system services.
#pragma once

#include "console/types.h"

// Render state as the graphics library takes it, translated from register words.
struct PltTestState {
    int alphaFunc;     // graphics library code
    int alphaRef;
    int alphaEnable;
    int depthFunc;
    int setsDepthMask; // the fail mode turned depth writing off
};
struct PltBlendState {
    int enable;
    int op, src, dst;
    u32 srcFix, dstFix;
};
struct PltRect { int x, y, w, h; };

PltTestState pltTranslateTest(u32 low);
PltBlendState pltTranslateAlpha(u32 low);
void pltTranslateTex1(u32 low, int* minFilter, int* magFilter);
void pltTranslateClamp(u32 low, int* u, int* v);
PltRect pltTranslateScissor(u32 xWord, u32 yWord);

void pltGsTest(u32 low, u32 high);
void pltGsAlpha(u32 low, u32 high);
void pltGsZbuf(u32 low, u32 high);
void pltGsTex1(u32 low);
void pltGsClamp(u32 low, u32 high);
void pltGsScissor(u32 xWord, u32 yWord);
void pltClearDepthMask();
void pltApplyDepthMask();
u32 pltGetDepthMaskFlag();

u32 pltPs2ColorToRgba(u32 r, u32 g, u32 b, u32 a);

// Pad.
int pltPadStart();
int pltReadPad(int port, int slot, u8* block);
void pltPadStickArm();
void pltPadStickReset();
int pltPadLibInit();
int pltPadPortOpen(int port, int slot);
int pltPadLibEnd();
int pltPadGetState(int port, int slot);
int pltPadInfoMode(int port, int slot, int term, int index);
int pltMcPortCheck(int port);

// Builds a pad block from one controller sample (the part of pltReadPad after the read).
struct PltCtrlSample {
    u32 buttons;   // the console's positive-logic mask
    u8 x, y;
};
void pltBuildPadBlock(const PltCtrlSample& s, u8* block);

// Clock record: 0 status, 1 second, 2 minute, 3 hour, 4 untouched, 5 day, 6 month, 7 year % 100.
int pltReadClock(u8* record);

void pltDcacheWritebackRange(const void* start, const void* end);
int pltGetSystemLanguage();
int pltSetVblankHandler(int slot, void* handler, void* arg);

void pltResetForTest();
