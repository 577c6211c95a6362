// The ending sequence's state as the match sound asks it, and the mode-5 sub-mode stack.
#pragma once

int mstEndingAsk();
int mstEndingAskDone();
int mstEndingAskDone2();
int mstEndingIsRunning();
int mstEndingNeeded();
int mstEndingSide();
int mstSubModeTop();
