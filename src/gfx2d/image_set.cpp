#include "gfx2d/image_set.h"

void imsReset() {}
void imsInitTable(int, const u32*) {}
void imsSetAuxTable(int, const void*) {}
void imsSetCategorySizesFrom(const u32*) {}
void imsInitMaps(int) {}
const u32* imsBootFileIds() { return nullptr; }
