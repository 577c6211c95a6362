#include "gfx2d/layout.h"

void lytResetLists() {}
