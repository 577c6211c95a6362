// The match loading's font and message load (font 23, message file 11 of the
// text language).
#pragma once

#include "console/types.h"

int mnFontMsgLoadBegin();              // 1 when it starts, 0 while a load runs
int mnFontMsgLoadStep();
void mnFontMsgLoadForget();              // a new run: no load under way                 // 1 when done
int mnNowLoadingPanelReady();            // the panel set's resources are in (1 without panels)
