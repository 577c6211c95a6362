#include "gfx2d/texture_names.h"

void txhInitNames(int) {}
void txhAddNameList(const void*) {}
const void* txhBuiltinNameList() { return nullptr; }
