// The match camera's default placement.
#pragma once

#include "console/types.h"

// Near/far 50-16000, focal 1430, eye above and behind the centre spot; 5000.
f32 mcmSetCameraDefaults();
