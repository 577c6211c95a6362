#include "overlays/formation/formation.h"

#include "overlays/common/standin.h"
#include "overlays/formation/formation_advice_entries.h"

namespace {

struct FmoState {
    s32 kind;
    s32 value;
    u32 polls;
    u8 active;
    u8 pad[3];
    u8 sideWork[2][kFmoSideWorkSize];
};
static_assert(kFmoLineupOffset + 358 <= kFmoSideWorkSize);

const StandInFn* fns();
FmoState* live(const char* entry) { return stiState<FmoState>(kFmoArea, fns(), entry); }

}  // namespace

void fmoSessionBegin(s32 kind, s32 value) {
    FmoState* s = live("fmoSessionBegin");
    if (!s) return;
    s->kind = kind;
    s->value = value;
    s->polls = 0;
    s->active = 1;
}

int fmoSessionPoll() {
    FmoState* s = live("fmoSessionPoll");
    if (!s) return 0;
    if (!s->active) return 255;  // no session to run
    if (fmoAdviceSessionStep()) return 0;
    if (s->polls < kFmoSessionPolls) {
        s->polls++;
        return 0;
    }
    return 1;
}

void fmoSessionEnd() {
    if (FmoState* s = live("fmoSessionEnd")) s->active = 0;
}

void* fmoSideWork(u32 side) {
    FmoState* s = live("fmoSideWork");
    return s && side < 2 ? s->sideWork[side] : nullptr;
}

namespace {

const StandInFn kFmoFns[] = {STI_FN(fmoSessionBegin), STI_FN(fmoSessionPoll), STI_FN(fmoSessionEnd),
                             STI_FN(fmoSideWork)};
const StandInFn* fns() { return kFmoFns; }

}  // namespace

extern const StandIn kFmoStandIn{"formation", kFmoOverlay, kFmoArea, kFmoFns, std::size(kFmoFns), nullptr, 0, 64,
                                 sizeof(FmoState) - 64, nullptr};
