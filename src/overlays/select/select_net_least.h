// Least form of the select overlay's header title as the network set-up shows
// it. The select overlay's own work replaces it.
#pragma once

#include "console/types.h"
#include "overlays/select/select_leave.h"
#include "overlays/select/select_menu_state.h"

u32 sloHeaderTitle();
