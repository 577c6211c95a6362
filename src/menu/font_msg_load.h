// The match loading's font and message load (font 23, message file 11 of the
// text language).
#pragma once

#include "console/types.h"

void mnFontMsgLoadBegin();
int mnFontMsgLoadStep();                 // 1 when done
int mnNowLoadingPanelReady();            // the Now-Loading panel's ready check
