// The button guide: the strip along the bottom of a menu screen that shows,
// for each button in use, its icon and a label, laid out left to right in a
// fixed order and shrunk to fit; its labels can be pushed and popped.
#pragma once

#include "console/types.h"

inline constexpr u32 kMnBtnGuideLayout = 0x10042;
inline constexpr int kMnBtnGuideSlots = 15, kMnBtnGuideLabelSize = 128;

struct TextObj;
struct MnBoxPart;

struct MnBtnGuideEntry {
    s32 slot;
    u32 msgId;
};
struct MnBtnGuideTextEntry {
    s32 slot;
    const char* text;
};

void mnBtnGuideInit();
void mnBtnGuideSet(const MnBtnGuideEntry* entries, int count);
void mnBtnGuideSetTexts(const MnBtnGuideTextEntry* entries, int count);
void mnBtnGuideSetText(int slot, const char* text);
void mnBtnGuideSetMsg(int slot, u32 msgId);
void mnBtnGuideClear();
void mnBtnGuideClearSlot(int slot);
void mnBtnGuideReset();
void mnBtnGuideSetVisible(int on);
void mnBtnGuideSetStyle(int on);
void mnBtnGuideSetNarrow(int mode);
void mnBtnGuideSetLayer(int layer);
void mnBtnGuidePush();
void mnBtnGuidePop();
void mnBtnGuideLayout();
void mnBtnGuideNop(int);   // takes one argument and does nothing

// Inspection (tests, diagnostics).
const char* mnBtnGuideLabel(int slot);
TextObj* mnBtnGuideLabelText(int slot);
const MnBoxPart* mnBtnGuideBox(int slot);
int mnBtnGuideIsVisible();
int mnBtnGuideDepth();
void mnBtnGuideForget();   // program start
