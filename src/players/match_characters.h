// The characters of the 23 match actors as the kick-off set-up drives them:
// kind, load byte, shown flag and refresh byte. The player models are not
// built yet: these records are the least the match set-up needs of them.
#pragma once

#include "console/types.h"

struct MatchCharacter {
    u8 kind;        // 0 goalkeeper, 1 outfield player, 2 referee
    u8 loadByte;    // 0 not loaded, 1 reload asked, 2 loaded
    u8 shown;
    u8 refresh;
    u32 releases;   // times the model instance was released
};

MatchCharacter* chrMatchCharacter(u32 actor);   // null beyond 22
void chrSetShown(u32 actor, int shown);
void chrUpdateBodyShape(u32 actor);
void chrRelease(u32 actor);
// The motion bank's file key of extra-motion entry n.
u32 motExtraFileKey(u32 n);
