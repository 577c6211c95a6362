// Texture name table.
#pragma once

#include "console/types.h"
void txhInitNames(int count);
void txhAddNameList(const void* list);
const void* txhBuiltinNameList();
