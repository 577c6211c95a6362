#include "gfx2d/widget.h"

void wgtSysInit() {}
