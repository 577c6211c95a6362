// The engine's camera preview model: a small pitch seen by a camera that
// orbits it, drawn where the camera screen puts its preview.
#pragma once

#include "console/types.h"

// Once a frame while the camera screen is open: the model at centre (pixels
// from the screen centre), the orbit angle (1/32768 of a half turn) and the
// camera type, which sets the eye's height.
void gmoPreviewModelShow(const f32* centre, s32 angle, s32 cameraType);
void gmoPreviewModelHide();
// Where a pitch point (x along the pitch, y up, z across; the pitch is 10.5
// by 6.8) lands on the screen for the last view shown: 0 behind the eye.
int gmoPreviewModelProject(const f32* point, f32* out);
