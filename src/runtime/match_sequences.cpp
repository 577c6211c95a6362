#include "runtime/match_sequences.h"

#include "runtime/game_work.h"

namespace {
MldStatsHooks gStats{};
MldStepFn gStadiumLoad = nullptr;
MldStopFn gStadiumStop = nullptr;
void (*gModelKinds)() = nullptr;
int gFullStep = 0;   // 0 the stadium, 1 the players
}  // namespace

void mldSetStatsHooks(const MldStatsHooks& hooks) { gStats = hooks; }

void mldSetStadiumHooks(MldStepFn load, MldStopFn stop) {
    gStadiumLoad = load;
    gStadiumStop = stop;
}

void mldSetModelKindsHook(void (*modelKinds)()) { gModelKinds = modelKinds; }

int mldPlayers() {
    if (gModelKinds) gModelKinds();
    return 1;
}

int mldFull() {
    if (gFullStep == 0) {
        if (gStadiumLoad && !gStadiumLoad()) return 0;
        gFullStep = 1;
    }
    mldPlayers();
    gFullStep = 0;
    return 1;
}
int mldShort() { return 1; }
int mldMatchSetup() {
    if (gStats.startEventLog) gStats.startEventLog(-1);
    GameWorkBlock* g = gwbGet();
    g->run.matchOver = 0;
    g->run.setupByte = 210;
    return 1;
}
int mldMatchEnd() {
    if (gStats.stopEventLog) gStats.stopEventLog();
    return 1;
}
int mldUnload() {
    mldMatchEnd();
    if (gStadiumStop) gStadiumStop();
    return 1;
}
