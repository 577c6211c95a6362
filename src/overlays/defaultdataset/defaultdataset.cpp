#include "overlays/defaultdataset/defaultdataset.h"

#include "overlays/common/standin.h"

namespace {

struct DdsState {
    u32 step;
};

// One step each to create, fill and hand over the data set.
constexpr u32 kDdsSteps = 3;

const StandInFn* fns();

DdsState* live(const char* entry) { return stiState<DdsState>(kDdsArea, fns(), entry); }

}  // namespace

int ddsStep() {
    DdsState* s = live("ddsStep");
    if (!s) return 0;
    if (s->step < kDdsSteps) s->step++;
    return s->step >= kDdsSteps ? 1 : 0;
}

namespace {

const StandInFn kDdsFns[] = {STI_FN(ddsStep)};
const StandInFn* fns() { return kDdsFns; }

}  // namespace

extern const StandIn kDdsStandIn{"defaultdataset", kDdsOverlay, kDdsArea, kDdsFns, 1, nullptr, 0,
                                 sizeof(DdsState), 0, nullptr};
