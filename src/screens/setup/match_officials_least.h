// The match set-up's four official indices (referee first) and the officials'
// kit number, until the set-up record carries them: the preparation chooses
// them for an ordinary match, the match start hands them to the engine.
#pragma once
#include "console/types.h"

u8* mstOfficials();          // 4 bytes
u8 mstRefereeKitChoice();    // the first kit until the kit choice lands
void mstChooseMatchOfficials();
void mstCopyOfficialsToMatch();
