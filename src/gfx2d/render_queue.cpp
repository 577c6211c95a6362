#include "gfx2d/render_queue.h"

void rqInit() {}
void rqRunFrameNodes() {}
void rqDrawLayer0() {}
void rqDrawLayer1() {}
void rqDrawLayer2() {}
void rqDrawLayer3() {}
