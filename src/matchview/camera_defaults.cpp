/*
 * Writes fixed values straight into the live camera, with no easing between.
 */
#include "matchview/camera_defaults.h"

#include "gfx3d/camera.h"

f32 mcmSetCameraDefaults() {
    camSetNearFar(50.0f, 16000.0f);
    camSetFocal(1430.0f);
    camSetEyeXyz(0.0f, -10000.0f, 5000.0f);
    camSetTargetXyz(0.0f, 0.0f, 0.0f);
    return 5000.0f;
}
