// The player-name alias file.
#pragma once

#include "console/types.h"

void dbNameAliasLoad(int heap);
