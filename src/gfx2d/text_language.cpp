#include "gfx2d/text_language.h"

#include "runtime/settings.h"

int langResolve() { return int(cfgGet(1)); }
