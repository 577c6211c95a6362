#include "overlays/enter/enter.h"

#include "overlays/common/standin.h"

namespace {

struct EnoState {
    u32 startWord;   // 11 once the entrance has started
    u8 startByte;    // 2 once the entrance has started
    u8 pad[3];
    u32 kickoffs;
    u32 periods;
};

const StandInFn* fns();
EnoState* live(const char* entry) { return stiState<EnoState>(kEnoArea, fns(), entry); }

}  // namespace

void enoKickoffSetup() {
    if (EnoState* s = live("enoKickoffSetup")) s->kickoffs++;
}

void enoPeriodStart() {
    if (EnoState* s = live("enoPeriodStart")) s->periods++;
}

void enoStart() {
    EnoState* s = live("enoStart");
    if (!s) return;
    s->startWord = 11;
    s->startByte = 2;
}

namespace {

const StandInFn kEnoFns[] = {STI_FN(enoKickoffSetup), STI_FN(enoPeriodStart), STI_FN(enoStart)};
const StandInFn* fns() { return kEnoFns; }

}  // namespace

extern const StandIn kEnoStandIn{"enter", kEnoOverlay, kEnoArea, kEnoFns, std::size(kEnoFns), nullptr, 0,
                                 sizeof(EnoState), 0, nullptr};
