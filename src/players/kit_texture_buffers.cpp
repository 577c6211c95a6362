#include "players/kit_texture_buffers.h"

// The kit textures and boot colours are not built yet: they keep no buffers.
void chrKitTexAllocKeptBuffers() {}
void chrBootColourAllocBuffers() {}
