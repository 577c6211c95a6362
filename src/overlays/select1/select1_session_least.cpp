#include "overlays/select1/select1_session.h"

// Least form: the ladder screen has nothing to set up.
int s1oLadderSetup(const s32*) { return 1; }
