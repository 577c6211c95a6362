/*
 * Times a polled wait from its first poll and reports whether it goes on, is done or has hit its
 * limit.
 */
#include "overlays/netlib/netlib_wait.h"

#include "console/kernel.h"
#include "console/log.h"

u32 nloNowMs() { return u32(sceKernelGetSystemTimeWide() / 1000); }

// The subtraction is unsigned, so it survives the counter's wrap: a last poll at 0xFFFFFFF0 and
// one at 0x10 are 32 ms apart.
bool nloWaitFresh(const NloWait* w, u32 nowMs) { return !w->on || nowMs - w->lastMs > kNloWaitStaleMs; }

int nloWaitStep(NloWait* w, const char* what, bool done, u32 nowMs) {
    if (!w) return kNloWaitDone;
    if (nloWaitFresh(w, nowMs)) {
        w->on = 1;
        w->sinceMs = nowMs;
    }
    w->lastMs = nowMs;
    const u32 waited = nowMs - w->sinceMs;
    if (done) {
        w->on = 0;
        logf("net: %s after %u ms", what, waited);
        return kNloWaitDone;
    }
    if (waited < kNloWaitLimitMs) return kNloWaiting;
    w->on = 0;
    logf("net: %s: given up after %u ms, code %u", what, waited, kNloWaitLimitCode);
    return kNloWaitLimit;
}
