// The set-up screens' standard transition picture.
#pragma once

#include "console/types.h"

s32 mstTransPicId();
