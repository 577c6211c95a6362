#include "gfx3d/screen_position.h"

#include "console/display.h"

namespace {
s16 gPos = 0;
}

// The offset moves the picture the viewer sees; the frame buffers stay as drawn.
void gfxScreenPosHook(s16 horizontal) {
    gPos = horizontal;
    display::setPictureShift(horizontal);
}

s16 gfxScreenPos() { return gPos; }
