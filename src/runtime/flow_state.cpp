/*
 * Keeps the three mode levels, the hub record and the trace as file-level state, reached through
 * the functions below. A mode change at one level clears the levels under it. Level-0 changes and
 * newly started overlay loads go through one trace function, which stores and logs the line.
 */
#include "runtime/flow_state.h"

#include "console/log.h"
#include "runtime/overlay.h"

namespace {

FlowState gFlow{};
FlowHubState gHub{0, 0, 4, 3, 0, 0, {0, 0, 0}};
std::vector<std::string> gTrace;
FlowBootFinishFn gBootFinish = nullptr;
int gAttractOn = 1;

// The hub cycles for as long as nobody presses a button: the kept trace is
// bounded, the log has every line.
constexpr size_t kTraceKept = 4096;

bool validLevel(int level) { return level >= 0 && level < kFlowLevels; }

void trace(const std::string& line) { flowTrace(line); }

}  // namespace

void flowTrace(const std::string& line) {
    if (gTrace.size() < kTraceKept) gTrace.push_back(line);
    logf("flow: %s", line.c_str());
}

// Writes the levels directly, so clearing level 0 this way leaves no trace line.
void flowReset() {
    for (FlowLevel& l : gFlow.level) l = FlowLevel{0, 0};
}

FlowState& flowState() { return gFlow; }
FlowHubState& flowHub() { return gHub; }

void flowSetAttractOn(int on) { gAttractOn = on ? 1 : 0; }
int flowAttractOn() { return gAttractOn; }

s32 flowGetMode(int level) { return validLevel(level) ? gFlow.level[level].mode : 0; }
s32 flowGetFrames(int level) { return validLevel(level) ? gFlow.level[level].frames : 0; }

void flowSetMode(int level, s32 mode) {
    if (!validLevel(level)) return;
    // Restarts of the same mode are not hand-overs.
    if (level == 0 && gFlow.level[0].mode != mode) trace("mode " + std::to_string(mode));
    // The frame count restarts even when the mode is unchanged.
    gFlow.level[level] = FlowLevel{mode, 0};
    // Deeper levels belong to the mode just left: setting level 0 zeroes levels 1 and 2, setting
    // level 2 zeroes nothing further.
    for (int l = level + 1; l < kFlowLevels; l++) gFlow.level[l] = FlowLevel{0, 0};
}

void flowNextMode(int level) {
    if (validLevel(level)) flowSetMode(level, gFlow.level[level].mode + 1);
}

const std::vector<std::string>& flowTraceLines() { return gTrace; }
void flowTraceClear() { gTrace.clear(); }

int flowOvlLoad(s32 overlay) {
    const OverlayArea* a = ovlGetAreaRecord(ovlGetArea(overlay));
    // Sampled before ovlLoad, because afterwards a fresh load could no longer be told from a
    // repeated request.
    const bool wasReady = a && a->overlay == overlay && a->state == OVL_AREA_READY;
    const int r = ovlLoad(overlay);
    if (r && !wasReady) trace("load " + std::to_string(overlay));
    return r;
}

void flowSetBootFinish(FlowBootFinishFn fn) { gBootFinish = fn; }
int sysBootFinish() { return gBootFinish ? gBootFinish() : 1; }

void flowStateResetForTest() {
    flowReset();
    gHub = FlowHubState{0, 0, 4, 3, 0, 0, {0, 0, 0}};
    gTrace.clear();
}
