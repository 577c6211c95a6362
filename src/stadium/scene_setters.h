// The scene choices the match sound sets: conditions, variant, preset (the
// scene's condition bytes), and the extra-model bytes.
#pragma once

#include "stadium/scene_conditions.h"
