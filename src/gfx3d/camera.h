// Camera banks and the per-frame view update.
#pragma once

#include "console/types.h"
void camInit();
void camSetDefaults();
void camFrameUpdate();
void camRequestClamp(int kind);
