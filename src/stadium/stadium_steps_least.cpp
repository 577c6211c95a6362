// Least form of the stadium's match steps until the stadium scene keeps them:
// nothing changes at the kick-off set-up or a restart.
#include "stadium/stadium_steps.h"

void stsKickoffStep() {}
void stsRestartStep() {}
