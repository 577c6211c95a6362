// Least form of the select overlay's answers to the network set-up: its menu
// state and variant word and its header title. The
// select overlay's own work replaces it.
#pragma once

#include "console/types.h"
#include "overlays/select/select_leave.h"

u8 sloMenuState();
u8 sloVariant();
void sloSetMenuState(u8 state, u8 variant);
u32 sloHeaderTitle();
