#include "gfx3d/render_state.h"

void rstMaterialDefaults() {}
