// The kept buffers of the kit texture composition and the boot colours: the
// two allocators the cache buffers step runs after the model caches'.
#pragma once

void chrKitTexAllocKeptBuffers();
void chrBootColourAllocBuffers();
