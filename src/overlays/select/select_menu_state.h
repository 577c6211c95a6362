// The select overlay's menu state and variant word, read by the online play kind.
#pragma once

#include "console/types.h"

s32 sloMenuState();
s32 sloMenuVariant();
void sloSetMenuState(s32 state, s32 variant);
