// The two indicators drawn straight to the screen from their own lists: the
// resume symbol while the system resumes from standby, and the busy symbol of
// the loading screens. Their images are built in and registered on first use.
#pragma once

#include "console/types.h"

inline constexpr u32 kResumeTextureId = 100000;   // 64 x 16, 4-bit indexed
inline constexpr u32 kBusyTextureId = 100001;     // 32 x 32, 4-bit indexed

void gfxResumeBegin();
void gfxResumeEnd();
int gfxIsResuming();
void gfxBusyIndicatorOn();
void gfxBusyIndicatorOff();
int gfxBusyIndicatorIsOn();

// Called every end of frame with the two-vblank request as `fast`.
void gfxDrawResumeIndicator(int fast);
void gfxDrawBusyIndicator(int fast);

// Host side: the blink and turn state, the built-in image blocks.
int gfxResumeBlinkOn();
const void* gfxIndicatorImage(u32 textureId);
void gfxIndicatorsReset();
