#include "overlays/enter/enter.h"

#include "overlays/enter/enter_cues.h"

#include "overlays/common/standin.h"

#include "console/log.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"

namespace {

struct EnoState {
    u32 startWord;   // 11 once the entrance has started
    u8 startByte;    // 2 once the entrance has started
    u8 pad[3];
    u32 kickoffs;
    u32 periods;
    OvlArea9CueTable cues;
    u32 frames;      // of the sample show
    u32 demoFrames;  // of the demonstration's entrance
};

// The demonstration's entrance runs this long before its scene reaches stage 6.
constexpr u32 kDemoEntranceFrames = 240;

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
    if (flowGetMode(0) != FLOW_ATTRACT) return;
    MatchRunState& run = gwbGet()->run;
    if (run.sceneStage >= 6) return;
    if (++s->demoFrames < kDemoEntranceFrames) {
        run.sceneStage = u8(1 + s->demoFrames * 5 / kDemoEntranceFrames);
        return;
    }
    run.sceneStage = 6;
    logf("enter: the demonstration's entrance is over after %u frames", s->demoFrames);
}

OvlArea9CueTable* enoCueTable() {
    EnoState* s = live("enoCueTable");
    return s ? &s->cues : nullptr;
}

int enoEntryPhase() {
    const OvlArea9CueTable* t = enoCueTable();
    return t ? (t->flag ? 1 : 8) : 0;
}

int enoStepDone(u32 index) {
    const OvlArea9CueTable* t = enoCueTable();
    return t && index < kEnoCueSlots && t->flag == 0 ? 1 : 0;
}

// The show's stream kinds: 7 the walk-out, 8 the line-up.
s32 enoStreamFor(int kind) { return kind == 7 || kind == 8 ? 51 : -1; }

int enoCueActive(u8 cue, u8 index) {
    const OvlArea9CueTable* t = enoCueTable();
    return t && index < kEnoCueSlots && t->cues[index] == cue ? 1 : 0;
}

// The sample show: the teams wait in the tunnel (4), the crowd greets them
// (1), they walk out to the walk-out stream (10, step 7) and take their
// places (15).
int enoShowFrame() {
    EnoState* s = live("enoShowFrame");
    if (!s) return 1;
    static constexpr struct { u32 until; u8 cue; u32 step; } kShow[] = {{60, 4, 2}, {150, 1, 2}, {330, 10, 7}, {390, 15, 7}};
    OvlArea9CueTable& t = s->cues;
    const u32 f = s->frames++;
    for (const auto& k : kShow)
        if (f < k.until) {
            t.index = 0;
            t.cues[0] = k.cue;
            t.step = k.step;
            t.flag = 1;
            return 0;
        }
    t.flag = 0;
    return 1;
}

namespace {

const StandInFn kEnoFns[] = {STI_FN(enoKickoffSetup), STI_FN(enoPeriodStart), STI_FN(enoStart)};
const StandInFn* fns() { return kEnoFns; }

}  // namespace

extern const StandIn kEnoStandIn{"enter", kEnoOverlay, kEnoArea, kEnoFns, std::size(kEnoFns), nullptr, 0,
                                 sizeof(EnoState), 0, nullptr};
