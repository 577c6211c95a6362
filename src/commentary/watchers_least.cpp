// Least form of the build-up module until it is built: it starts nothing and
// never holds a line back.
#include "commentary/watchers_entries.h"

int cmtBuildUpHold() { return 0; }
void cmtBuildUpInit(void* const*) {}
