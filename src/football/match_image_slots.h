// The match image slots of the team image sets and the shared image-set files
// the match loading asks for.
#pragma once

void timgMatchSlotsReset();
int timgMatchSlotsStep();      // 1 when done
void timgSkipEmblemApply(int on);
void timgSharedResRequest();
int timgSharedResPoll();       // 1 when ready
void timgSharedResRelease();
void timgMatchSlotsReleaseReset();
int timgMatchSlotsRelease();   // 1
