// Image sets.
#pragma once

#include "console/types.h"
void imsReset();
void imsInitTable(int count, const u32* fileIds);
void imsSetAuxTable(int count, const void* table);
void imsSetCategorySizesFrom(const u32* sizes);
void imsInitMaps(int size);
const u32* imsBootFileIds();

int imsIsLoaded(int set);
void* imsGetData(int set);
u32 imsGetDataSize(int set);
void imsMoveData(int set, void* newAddress);
