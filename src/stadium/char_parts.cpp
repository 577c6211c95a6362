// Least form until the stadium's presentation characters land: no part shown.
#include "stadium/char_parts.h"

int stsCharPartShown(u32, u32, u32) { return 0; }
