// The stadium changes nothing of its own at the match's kick-off set-up or at
// a restart: its effects follow the match through the scene conditions and
// the camera's shots, so both steps are empty.
#include "stadium/stadium_steps.h"

void stsKickoffStep() {}
void stsRestartStep() {}
