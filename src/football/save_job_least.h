// Least form of the database's save job for the career's own file: whole
// files in the game's save folder on the memory stick, written and read at
// once. The save job replaces it.
#pragma once

#include "console/types.h"

int svjSaveFile(const char* name, const void* data, u32 size);   // 1 written
s32 svjLoadFile(const char* name, void* buf, u32 capacity);      // bytes read, -1 none
