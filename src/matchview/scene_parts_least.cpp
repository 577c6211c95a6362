// Least forms until the match camera core lands: every scene object shown,
// and one fixed broadcast view from the main stand with the light set's fog.
#include "matchview/scene_parts.h"

#include "gfx3d/camera.h"
#include "runtime/scene_files.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"

void mcmScenePartsFrame() {
    stsShowAllObjects();
    stsResetObjectFlags();
}

namespace {
constexpr f32 kEye[3] = {0, -9000, -19000};
constexpr f32 kTarget[3] = {0, 0, 0};
constexpr f32 kFocal = 400;
}  // namespace

void mcmHoldBroadcastView() {
    camSetEyeXyz(kEye[0], kEye[1], kEye[2]);
    camSetTargetXyz(kTarget[0], kTarget[1], kTarget[2]);
    camSetFocal(kFocal);
    camSetNearFar(50, 60000);
    const u8* set = stsGetLightSet();
    if (!set) return;
    fogSetLevel(set[kLightSetFog0]);
    fogSetColor(set[kLightSetFog0 + 1], set[kLightSetFog0 + 2], set[kLightSetFog0 + 3]);
    fogSetRange(s32(rdU32(set + kLightSetFog0 + 4)), s32(rdU32(set + kLightSetFog0 + 8)));
    fogApply();
}
