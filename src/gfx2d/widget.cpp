#include "gfx2d/widget.h"

void wgtSysInit() {}

namespace { u32 gFrameTexture = 0; }
void wgtSetFrameTexture(u32 textureId) { gFrameTexture = textureId; }
u32 wgtFrameTexture() { return gFrameTexture; }
