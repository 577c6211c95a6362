// The placeholder entries of block B: in a file of their own, so that what
// asks them links nothing else.
#include "competition/league_bridges.h"

void mdbNoOpA(u8) {}
void mdbNoOpB(u8) {}
void mdbNoOpC(u8) {}
int mdbNoRecord() { return 0; }
int mdbZeroA() { return 0; }
int mdbZeroB() { return 0; }
int mdbZeroC() { return 0; }
int mdbZeroD() { return 0; }
int mdbZeroE() { return 0; }
void* mdbNullRecord() { return nullptr; }
void* mdbSpecialPlayerRecord() { return mdbNullRecord(); }
