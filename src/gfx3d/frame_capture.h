// Capture of a screen rectangle of a frame buffer into RGBA bytes.
#pragma once

#include "console/types.h"

// rect: x, y, w, h in screen pixels. which 1: the buffer shown, 0: the draw
// buffer, anything else nothing. Writes w x h pixels of 4 bytes, row after row;
// pixels off the screen stay cleared. Nothing for a width or height below 1.
void gfxCaptureRect(u8* out, const f32* rect, int which);

// A capture of the picture follows within frames: from now on every frame is
// drawn, also in a run that started without drawing (logged once).
void gfxCaptureAhead();
