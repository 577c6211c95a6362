#include "runtime/match_sequences.h"

#include "runtime/game_work.h"

int mldFull() { return 1; }
int mldShort() { return 1; }
int mldMatchSetup() {
    GameWorkBlock* g = gwbGet();
    g->run.matchOver = 0;
    g->run.setupByte = 210;
    return 1;
}
int mldUnload() { return 1; }
