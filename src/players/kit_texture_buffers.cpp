#include "players/kit_texture_buffers.h"

// The boot colours are not built yet: they keep no buffers.
void chrBootColourAllocBuffers() {}
