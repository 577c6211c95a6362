#include "overlays/memorycard/memorycard.h"

#include "overlays/common/standin.h"

namespace {

struct McoState {
    u8 begun;
    u8 open;
    u8 ended;
    u8 pad;
    u32 steps;
    u32 hooks;
};

const StandInFn* fns();
McoState* live(const char* entry) { return stiState<McoState>(kMcoArea, fns(), entry); }

}  // namespace

int mcoFlagA() {
    live("mcoFlagA");
    return 0;
}

int mcoFlagB() {
    live("mcoFlagB");
    return 0;
}

void mcoBegin() {
    if (McoState* s = live("mcoBegin")) *s = McoState{1, 0, 0, 0, 0, 0};
}

void mcoOpen() {
    if (McoState* s = live("mcoOpen")) s->open = 1;
}

int mcoStep() {
    McoState* s = live("mcoStep");
    if (!s) return 0;
    if (!s->ended && ++s->steps >= kMcoDialogSteps) s->ended = 1;
    return s->ended;
}

void mcoEnd() {
    if (McoState* s = live("mcoEnd")) s->open = 0;
}

void mcoHook() {
    if (McoState* s = live("mcoHook")) s->hooks++;
}

namespace {

const StandInFn kMcoFns[] = {STI_FN(mcoFlagA), STI_FN(mcoFlagB), STI_FN(mcoBegin), STI_FN(mcoOpen),
                             STI_FN(mcoStep),  STI_FN(mcoEnd),   STI_FN(mcoHook)};
const StandInFn* fns() { return kMcoFns; }

}  // namespace

extern const StandIn kMcoStandIn{"memorycard", kMcoOverlay, kMcoArea, kMcoFns, std::size(kMcoFns), nullptr, 0,
                                 sizeof(McoState), 0, nullptr};
