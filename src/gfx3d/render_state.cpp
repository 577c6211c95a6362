#include "gfx3d/render_state.h"

// The render state is not kept yet: every drawing module sends what it needs.
void rstMaterialDefaults() {}
void rstResetAll() {}
