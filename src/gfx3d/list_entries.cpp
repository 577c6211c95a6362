#include "gfx3d/list_entries.h"

// Weak: the display core and the texture registry give the real ones; until
// then drawing goes into whatever list the caller has open.
__attribute__((weak)) void gfxListBegin(int) {}
__attribute__((weak)) void gfxListEnd() {}
__attribute__((weak)) void gfxBindTexture(u32, u32) {}
