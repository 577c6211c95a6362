// Least form: no ending sequence runs, so there is no phase to hand on.
#include "screens/setup/ending_notify_least.h"

void mstEndingNotify() {}
