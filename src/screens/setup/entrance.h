// The entrance sequence before kick-off (flow mode 10): the enter overlay in
// area 9 shows the teams coming out, then the match mode takes over.
#pragma once

#include "console/types.h"

void flowModeEnter();           // flow mode 10; the level-1 flow word is its step
int mstEnterCamActiveGet();
void mstEnterCamStart(int a);
// The three entrance words set as the sequence starts.
const s32* mstEntranceWords();
// The match preparation's choice: 1 when the entrance precedes the match, by
// the set-up's copy of match option byte 15 (never in a network session).
int mstEntranceDecide();
// One frame of the entrance show (the set-up flow's): 1 once it has ended.
int mstEntranceShowFrame();
