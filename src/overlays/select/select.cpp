#include "overlays/select/select.h"

#include "overlays/common/mode_roster.h"
#include "overlays/common/standin.h"

namespace {

struct SloState {
    u32 pendingSteps;  // frames the pending step still needs
    ModeRoster roster;
};

const StandInFn* fns();
SloState* live(const char* entry) { return stiState<SloState>(kSloArea, fns(), entry); }

}  // namespace

void* sloPlayerRecord(u32 id) {
    SloState* s = live("sloPlayerRecord");
    return s ? rosterRecord(&s->roster, id) : nullptr;
}

u32 sloSquadPlayerId(u32 team, u32 slot) { return live("sloSquadPlayerId") ? rosterPlayerId(team, slot) : 0; }

int sloStepDone() {
    SloState* s = live("sloStepDone");
    if (!s) return 0;
    if (s->pendingSteps) {
        s->pendingSteps--;
        return 0;
    }
    return 1;
}

namespace {

const StandInFn kSloFns[] = {STI_FN(sloPlayerRecord), STI_FN(sloSquadPlayerId), STI_FN(sloStepDone)};
const StandInFn* fns() { return kSloFns; }

}  // namespace

extern const StandIn kSloStandIn{"select", kSloOverlay, kSloArea, kSloFns, std::size(kSloFns), nullptr, 0, 64,
                                 sizeof(SloState) - 64, nullptr};
