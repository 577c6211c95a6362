// Widgets.
#pragma once

#include "console/types.h"
void wgtSysInit();
void wgtSetFrameTexture(u32 textureId);  // texture of frame and scroll-bar widgets
u32 wgtFrameTexture();
