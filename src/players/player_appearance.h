// The players' models linked to their kits and looks before a match: each
// character's kit appearance block, and its appearance, detail and option
// bytes unpacked from the player's ability bytes in his match record.
#pragma once

#include "console/types.h"

void pmdSetupPlayerModels();            // actors 1-22; the referee keeps his
void pmdSetupPlayerModel(u32 actor);
void pmdSetKitModelAndUnpack(u32 actor, u16 kitModelId);
void pmdUnpackAppearance(u32 actor);
