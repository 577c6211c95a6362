// Ad hoc entries of the competition overlay of area 13. Least forms.
#pragma once

#include "console/types.h"

void cpoAmReceive4B(const u8* message);
void cpoAmReceive4D(const u8* message);
void cpoGetOpponentMac(u8* mac);  // the versus opponent; zeros none
void cpoSetOpponentMac(const u8* mac);
