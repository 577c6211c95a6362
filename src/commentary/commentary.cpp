#include "commentary/commentary.h"

int cmtReleasePhraseData() { return 1; }
void cmtMatchStartStep() {}

u16 cmtDefaultNameCall(u32, u32) { return 0xffff; }
// The commentary engine is not built yet: a match starts and ends it silently.
void cmtStart() {}
void cmtShutdown() {}
