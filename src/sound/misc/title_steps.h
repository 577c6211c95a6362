// The title and logo screen steps: the start hub's title sequence A (the
// title overlay's screen with its message table), sequence B at boot (the
// title overlay's logo over the logo texture file), and the full-screen logo
// sprite with its seven-frame fades. Each step is polled once a frame and
// answers 1 when its sequence is complete.
#pragma once

#include "console/types.h"

void titleInitA();
int titleStepA();
int titleResult();
void titleInitB();
int titleStepB();
int titleLoadOverlay();     // 1 once the title overlay is loaded
void titleReleaseOverlay();

void logoCreate(u8 alpha);
void logoSetVisible(int on);
int logoFadeIn();           // 1 after 7 frames; 0 without a logo
int logoFadeOut();
void logoDestroy();
int logoExists();

// The screen transition the sequence opens with (the program's flowTransition).
void titleSetTransition(int (*transition)(int direction, int speed));

// Forgets the state of a run before (tests that start the program again).
void titleResetForTest();

inline constexpr u32 kLogoTextureId = 20729;
inline constexpr int kTitleMessageSlot = 16;   // language resource slot of sequence A's messages
inline constexpr int kTitleLogoTexSlot = 215;  // language texture slot of sequence B's texture file
