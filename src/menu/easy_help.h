// EasyHelp: the one-line help bar at the bottom of the screen. Its text
// cross-fades when it changes and runs as a ticker when wider than the screen.
#pragma once

#include "console/types.h"

inline constexpr u32 kMnEasyHelpLayout = 0x10041;

struct TextObj;
struct LayoutInst;

void mnEasyHelpInitMain();
void mnEasyHelpTerm();
const char* mnEasyHelpSetText(const char* text);
const char* mnEasyHelpSetMsg(u32 msgId);
int mnEasyHelpSetVisible(int on);
void mnEasyHelpSetShown(int on);
int mnEasyHelpIsVisible();
void mnEasyHelpClear();
f32 mnEasyHelpSetY(f32 dy);
void mnEasyHelpFadeIn();
void mnEasyHelpFadeOut();
void mnEasyHelpResetColorMode();
int mnEasyHelpMain(void* work);

// Inspection (tests, diagnostics).
TextObj* mnEasyHelpText(int slot);
f32 mnEasyHelpTextX(int slot);
int mnEasyHelpTextAlpha();
int mnEasyHelpBarAlpha();
f32 mnEasyHelpSpeed();
LayoutInst* mnEasyHelpInst(int which);
void mnEasyHelpForget();   // program start
