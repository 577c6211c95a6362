#include "overlays/title/title.h"

#include "overlays/common/standin.h"

#include "runtime/pad.h"

namespace {

struct TtoState {
    u32 steps;
    u8 chosen;   // the title offers its choice
    u8 left;
    u8 pad[2];
};

const StandInFn* fns();

TtoState* live(const char* entry) { return stiState<TtoState>(kTtoArea, fns(), entry); }

bool goOnPressed() { return (padGetPressed(0) & (PAD_START | PAD_CROSS)) != 0; }

}  // namespace

void ttoStep() {
    TtoState* s = live("ttoStep");
    if (!s) return;
    // A pass of the title screen after a leave asks afresh; the steps count on
    // over the passes, so an unattended title makes its choice once.
    if (s->left) {
        s->chosen = 0;
        s->left = 0;
    }
    s->steps++;
    if (s->steps == kTtoChoiceSteps || goOnPressed()) s->chosen = 1;
}

int ttoChoice(int value) {
    (void)value;  // every item kind leads on to the menus
    TtoState* s = live("ttoChoice");
    return s && s->chosen ? 1 : 0;
}

void ttoLeave() {
    if (TtoState* s = live("ttoLeave")) s->left = 1;
}

namespace {

const StandInFn kTtoFns[] = {STI_FN(ttoStep), STI_FN(ttoChoice), STI_FN(ttoLeave)};
const StandInFn* fns() { return kTtoFns; }

}  // namespace

extern const StandIn kTtoStandIn{"title", kTtoOverlay, kTtoArea, kTtoFns, 3, nullptr, 0, sizeof(TtoState), 0, nullptr};
