// Least form until the one-team mode's sub-modes land: never sub-mode 4.
#include "screens/setup/setup_submode.h"

int mstSubModeIs4() { return 0; }
int mstSubModeGet() { return 10; }
int mstSubModeConditionSetting() { return 0; }
