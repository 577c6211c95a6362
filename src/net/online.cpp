#include "net/online.h"

void onlFrame() {}
u8 onlIsOnline() { return 0; }
void adhEntry() {}
