#include "gfx2d/text_texture.h"

void ttxReset() {}
