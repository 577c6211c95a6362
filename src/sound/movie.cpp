#include "sound/movie.h"

namespace { u32 gAborts = 0; }
void movAbort() { ++gAborts; }
u32 movAbortCount() { return gAborts; }
