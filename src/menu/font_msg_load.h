// The match loading's font and message load (font 23, message file 11 of the
// text language) and the Now-Loading screen's resources.
#pragma once

#include "console/types.h"

void mnFontMsgLoadBegin();
int mnFontMsgLoadStep();                 // 1 when done
int mnLoadNowLoadingRes(const s32* heaps);   // heap pair; 1 when requested or already in
int mnNowLoadingPanelReady();            // the Now-Loading panel's ready check
