// Least form until the text textures' fade lands: the text keeps its colours.
#include "gfx2d/text_fade.h"

void ttxFade(TextTexture*, int) {}
