/*
 * Counts the passes of the boot settings in the overlay area's state and reports when they are
 * done; the table at the end registers both entries.
 */
#include "overlays/bootset/bootset.h"

#include "console/log.h"
#include "overlays/common/standin.h"

namespace {

struct BsoState {
    u32 runs;
    u32 inits;
};

// The settings take one pass to apply and one to settle.
constexpr u32 kBsoRunsToFinish = 2;

// Declared early because its function table lists the very functions that call it.
BsoState* live(const char* entry);

void bsoInit() {
    if (BsoState* s = live("bsoInit")) s->inits++;
}

}  // namespace

int bsoRun() {
    BsoState* s = live("bsoRun");
    if (!s) return 0;
    // Stops at 2: the first call answers 0, later ones 1.
    if (s->runs < kBsoRunsToFinish) s->runs++;
    return s->runs >= kBsoRunsToFinish ? 1 : 0;
}

namespace {

const StandInFn kBsoFns[] = {STI_FN(bsoInit), STI_FN(bsoRun)};
const u8 kBsoInits[] = {0};

BsoState* live(const char* entry) { return stiState<BsoState>(kBsoArea, kBsoFns, entry); }

}  // namespace

extern const StandIn kBsoStandIn{"bootset", kBsoOverlay, kBsoArea, kBsoFns, 2, kBsoInits, 1,
                                 sizeof(BsoState), 0, nullptr};
