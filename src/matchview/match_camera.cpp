#include "matchview/match_camera.h"

namespace { McmModeChangeFn gHandler = nullptr; }
void mcmSetModeChangeHandler(McmModeChangeFn fn) { gHandler = fn; }
McmModeChangeFn mcmGetModeChangeHandler() { return gHandler; }
void mcmChangeMode(int) {}
void mcmClockTask() {}
