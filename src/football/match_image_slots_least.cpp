#include "football/match_image_slots.h"

// Until the match image slots come, nothing is filled and every step is done.
void timgMatchSlotsReset() {}
int timgMatchSlotsStep() { return 1; }
void timgSkipEmblemApply(int) {}
void timgSharedResRequest() {}
int timgSharedResPoll() { return 1; }
void timgSharedResRelease() {}
void timgMatchSlotsReleaseReset() {}
int timgMatchSlotsRelease() { return 1; }
