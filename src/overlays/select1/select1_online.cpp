#include "overlays/select1/select1_online.h"

namespace {
bool gEnded = false;
}  // namespace

// The screen stands until the session's course ends it.
int s1oOnlineScreenStep() { return gEnded ? 2 : 0; }
void s1oOnlineScreenEnd() { gEnded = true; }
void s1oOnlineScreenReset() { gEnded = false; }
