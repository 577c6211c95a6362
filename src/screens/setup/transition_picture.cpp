#include "screens/setup/transition_picture.h"

// The set-up screens choose among their transition pictures; until they do,
// the first built-in one stands.
s32 mstTransPicId() { return 20000; }
