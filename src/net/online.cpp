#include "net/online.h"

#include "console/memory.h"

namespace {
// In console memory: a new boot starts offline.
u8* gOnline = nullptr;
u8* online() {
    if (!gOnline) gOnline = static_cast<u8*>(mem::staticAlloc(1));
    return gOnline;
}
}  // namespace

void onlFrame() {}
u8 onlIsOnline() { return *online(); }
void onlSetOnline(u8 on) { *online() = on; }
