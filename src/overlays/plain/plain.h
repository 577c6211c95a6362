// Overlays whose code the resident program never calls: their images only
// need to load into their areas (training screens, lobbies, editors ...).
#pragma once

#include "console/types.h"

struct StandIn;

const StandIn* const* plainStandIns(u32* count);
