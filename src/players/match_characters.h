// The characters of the 23 match actors: the kept record of each actor's
// number, as the kick-off set-up drives them.
#pragma once

#include "console/types.h"

struct CharacterRecord;

CharacterRecord* chrMatchCharacter(u32 actor);   // null beyond 22 or before the records exist
// The motion bank's file key of extra-motion entry n.
u32 motExtraFileKey(u32 n);
