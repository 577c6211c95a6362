#include "gfx2d/image_set.h"

void imsReset() {}
void imsInitTable(int, const u32*) {}
void imsSetAuxTable(int, const void*) {}
void imsSetCategorySizesFrom(const u32*) {}
void imsInitMaps(int) {}
const u32* imsBootFileIds() { return nullptr; }

// No set is loaded until the image-set loader exists.
int imsIsLoaded(int) { return 0; }
void* imsGetData(int) { return nullptr; }
u32 imsGetDataSize(int) { return 0; }
void imsMoveData(int, void*) {}
