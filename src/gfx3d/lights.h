// The three light records.
#pragma once

#include "console/types.h"
void lgtClearAll();
// The lights are transformed again with this frame's view.
void lgtMarkDirty();
