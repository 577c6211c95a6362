#include "football/unlock_flags.h"

// Until the unlock flags come, nothing is unlocked.
int unlIsUnlocked(u32) { return 0; }
