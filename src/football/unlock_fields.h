// Fields of the user data record that the unlocks keep.
#pragma once

#include "console/types.h"

u8 unlGetField85();   // low 4 bits of user data byte +85
