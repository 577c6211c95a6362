/*
 * Keeps no state of its own: a step reports done when fileAllDone() does.
 */
#include "screens/setup/stadium_load_least.h"

#include "runtime/file_loader.h"

void mstStadiumLoadReset() {}
int mstStadiumLoadStep(s32) { return fileAllDone() ? 1 : 0; }
