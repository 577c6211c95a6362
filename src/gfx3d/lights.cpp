#include "gfx3d/lights.h"

void lgtClearAll() {}
