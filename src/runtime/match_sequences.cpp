#include "runtime/match_sequences.h"

#include "match/match_stats.h"
#include "runtime/game_work.h"

int mldFull() { return 1; }
int mldShort() { return 1; }
int mldMatchSetup() {
    mssStartEventLog(-1);
    GameWorkBlock* g = gwbGet();
    g->run.matchOver = 0;
    g->run.setupByte = 210;
    return 1;
}
int mldMatchEnd() {
    mssStopEventLog();
    return 1;
}
int mldUnload() {
    mldMatchEnd();
    return 1;
}
