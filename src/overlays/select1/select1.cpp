#include "overlays/select1/select1.h"

#include "overlays/common/standin.h"

namespace {

// Demonstration stages, in the order the attract mode drives them.
enum : u8 { kIdle, kBegun, kLoading, kLoaded, kChosen, kMore, kReleased };

struct S1oState {
    u8 stage;
    s8 count;
    u8 pad[2];
};

const StandInFn* fns();
S1oState* live(const char* entry) { return stiState<S1oState>(kS1oArea, fns(), entry); }

void setStage(const char* entry, u8 stage) {
    if (S1oState* s = live(entry)) s->stage = stage;
}

}  // namespace

void s1oAttractBegin() { setStage("s1oAttractBegin", kBegun); }
void s1oAttractLoad() { setStage("s1oAttractLoad", kLoading); }
void s1oAttractLoaded() { setStage("s1oAttractLoaded", kLoaded); }
void s1oAttractChoose(s32 count) {
    S1oState* s = live("s1oAttractChoose");
    if (!s) return;
    s->stage = kChosen;
    s->count = s8(count);
}
void s1oAttractLoadMore() { setStage("s1oAttractLoadMore", kMore); }
void s1oAttractRelease() { setStage("s1oAttractRelease", kReleased); }

namespace {

const StandInFn kS1oFns[] = {STI_FN(s1oAttractBegin),  STI_FN(s1oAttractLoad),     STI_FN(s1oAttractLoaded),
                             STI_FN(s1oAttractChoose), STI_FN(s1oAttractLoadMore), STI_FN(s1oAttractRelease)};
const StandInFn* fns() { return kS1oFns; }

}  // namespace

extern const StandIn kS1oStandIn{"select1", kS1oOverlay, kS1oArea, kS1oFns, std::size(kS1oFns), nullptr, 0,
                                 sizeof(S1oState), 0, nullptr};
