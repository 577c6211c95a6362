#include "commentary/commentary.h"

int cmtReleasePhraseData() { return 1; }
void cmtMatchStartStep() {}
// The commentary engine is not built yet: a match starts and ends it silently.
void cmtStart() {}
void cmtShutdown() {}
