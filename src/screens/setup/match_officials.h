// The match's four officials in the set-up record: chosen for an ordinary
// match, handed to the engine at the match start with the officials' kit.
#pragma once
#include "console/types.h"

u8* mstOfficials();          // the set-up's 4 bytes, referee first
void mstChooseMatchOfficials();
void mstCopyOfficialsToMatch();
