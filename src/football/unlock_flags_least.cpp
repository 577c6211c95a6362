#include "football/unlock_flags.h"

// Nothing is unlocked until the unlock flags are kept.
int unlIsUnlocked(int) { return 0; }
