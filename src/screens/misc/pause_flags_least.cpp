/*
 * Clearing the pause flags does nothing here and changes no state.
 */
#include "screens/misc/pause_flags_least.h"

void pauseFlagsClear() {}
