// Screen layouts.
#pragma once

#include "console/types.h"
void lytResetLists();
