// The settings update flag of the ad hoc environment-setting exchange: raised
// on a child when settings arrive, on the parent when the overlay changed them.
// The network side's accessors forward to this one word.
#pragma once

#include "console/types.h"

int adhoc_envset_is_updated();
void adhoc_envset_set_updated(int value);
void adhoc_envset_idle();
