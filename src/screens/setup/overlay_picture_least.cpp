/*
 * Keeps only whether the picture exists; the mode is ignored, nothing is drawn.
 */
#include "screens/setup/overlay_picture_least.h"

namespace {
int gExists = 0;
}  // namespace

void mstOverlayPicCreateB() { gExists = 1; }
void mstOverlayPicSetMode(s32) {}
void mstOverlayPicDelete() { gExists = 0; }
int mstOverlayPicExists() { return gExists; }
