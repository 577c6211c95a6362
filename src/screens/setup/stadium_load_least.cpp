#include "screens/setup/stadium_load_least.h"

void mstStadiumLoadReset() {}
int mstStadiumLoadStep(s32) { return 1; }
