#include "stadium/stadium_vram.h"

// The scene keeps no VRAM buffers yet.
void stsRestoreVramBuffers() {}
