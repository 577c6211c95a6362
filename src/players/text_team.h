// The controller whose configuration the button texts show.
#pragma once

#include "console/types.h"

void unxSetTextTeam(int index);
int unxGetTextTeam();
