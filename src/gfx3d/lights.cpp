#include "gfx3d/lights.h"

// No light is kept yet, so nothing waits to be transformed again.
void lgtClearAll() {}
void lgtMarkDirty() {}
