#include "overlays/memorycard/memorycard.h"

#include "console/log.h"
#include "football/save_files.h"
#include "football/settings_tracking.h"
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

namespace {

bool saveKind(u32 kind) { return kind == 44 || kind == 50 || kind == kSctKindAutosave; }

}  // namespace

// The dialog shows for a few steps, then carries out the request: a save
// kind writes the database and the profile; the outcome goes to the
// dialog result and the request kind is cleared.
int mcoStep() {
    McoState* s = live("mcoStep");
    if (!s) return 0;
    if (!s->ended && ++s->steps >= kMcoDialogSteps) {
        s->ended = 1;
        const u32 kind = sctGetRequestKind();
        if (saveKind(kind)) {
            const s32 r = savWriteAll();
            sctSetSaveDialogResult(u32(r));
            if (r != 0) logf("memorycard: the save failed (result %d)", r);
        }
        sctSetRequestKind(0);
    }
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
