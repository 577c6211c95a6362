#include "match/squad_management.h"

#include <cstring>

void sqaReadFormationSlots(int, u8* out18) { std::memset(out18, 0, 18); }
u8 pabPositionCategory(u8 slotCode) { return u8(slotCode % 4); }
