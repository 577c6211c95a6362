// Least form of the extra models' motion step until the stadium's
// presentation models land: the slot's model stays as it is.
#include "matchview/extra_slots.h"

void rtbExtraModelStep(u32) {}
