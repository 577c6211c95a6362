#include "runtime/match_sequences.h"

#include "runtime/game_work.h"

namespace {
MldStatsHooks gStats{};
void (*gModelKinds)() = nullptr;
}

void mldSetStatsHooks(const MldStatsHooks& hooks) { gStats = hooks; }

void mldSetModelKindsHook(void (*modelKinds)()) { gModelKinds = modelKinds; }

int mldPlayers() {
    if (gModelKinds) gModelKinds();
    return 1;
}

int mldFull() { return mldPlayers(); }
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
    return 1;
}
