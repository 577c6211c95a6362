#include "gfx2d/text_decoder.h"

void tdecInitInline() {}
