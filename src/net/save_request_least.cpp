/*
 * Holds one flag, so several sets before a take count once.
 */
#include "net/save_request.h"

namespace {
int gRequest = 0;
}

void netSaveRequestSet() { gRequest = 1; }
int netSaveRequestTake() {
    const int r = gRequest;
    gRequest = 0;
    return r;
}
