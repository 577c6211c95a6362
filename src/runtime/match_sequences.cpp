#include "runtime/match_sequences.h"

#include "runtime/game_work.h"

namespace {
MldStepFn gStadiumLoad = nullptr;
MldStopFn gStadiumStop = nullptr;
}  // namespace

void mldSetStadiumHooks(MldStepFn load, MldStopFn stop) {
    gStadiumLoad = load;
    gStadiumStop = stop;
}

int mldFull() { return gStadiumLoad ? gStadiumLoad() : 1; }
int mldShort() { return 1; }
int mldMatchSetup() {
    GameWorkBlock* g = gwbGet();
    g->run.matchOver = 0;
    g->run.setupByte = 210;
    return 1;
}
int mldUnload() {
    if (gStadiumStop) gStadiumStop();
    return 1;
}
