// Capture of a screen rectangle of a frame buffer into RGBA bytes.
#pragma once

#include "console/types.h"

// rect: x, y, w, h in screen pixels. which 1: the buffer shown, 0: the draw
// buffer, anything else nothing. Writes w x h pixels of 4 bytes, row after row;
// pixels off the screen stay cleared. Nothing for a width or height below 1.
void gfxCaptureRect(u8* out, const f32* rect, int which);
