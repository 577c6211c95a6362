// The engine's answers to the pause and result screens: the match view's
// values they save and give back, the user side, heap 11, the result
// preparation, the stoppage of a period's end and the camera screen's stepper.
#pragma once

#include "console/types.h"

s32 gmoPauseFlagGet();
s32 gmoPauseValueGet();
void gmoPauseValueRestore(s32 value);
s32 gmoUserSideGet();
int gmoHeap11Busy();
void gmoResultPrepare();
void gmoResultStoppageClear();
// The camera screen's row stepper: the value stepped by dir modulo count.
s32 gmoStepValue(s32 value, s32 count, s32 dir);
// The camera screen's preview: the screen starts it, asks whether it has
// finished its orbit and clears it again.
void gmoPreviewStart(s32 cameraType);
int gmoPreviewState();   // 0 none, 1 running, 2 finished
void gmoPreviewClear();
// Once play runs the engine loads the pause's resources and arms the pause
// and result screens, retrying each frame until the layout is there.
void gmoScreensFrame();
