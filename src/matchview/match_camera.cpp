#include "matchview/match_camera.h"

#include "matchview/scene_parts.h"

namespace { McmModeChangeFn gHandler = nullptr; }
void mcmSetModeChangeHandler(McmModeChangeFn fn) { gHandler = fn; }
McmModeChangeFn mcmGetModeChangeHandler() { return gHandler; }
void mcmChangeMode(int) {}
void mcmClockTask() {}

namespace { u32 gUpdates = 0; }
void mcmUpdate() {
    gUpdates++;
    mcmHoldBroadcastView();
}
u32 mcmUpdateCount() { return gUpdates; }
void mcmSetPresetTable() {}
void mcmReloadModeFrame() {}
