// Language tables: the file of a message-table or texture slot for the text
// language, the language of the language message table, message substitutions.
#pragma once

#include "console/types.h"

int langResolve();
u32 langFileId(int slot);      // slots 0..50; other values come back unchanged
u32 langTexFileId(int slot);   // slots 0..611; other values give 0x17C12
int langLoadMsgTable(const s32* heaps);   // heaps {load, keep} or null; the slot
int langUnloadMsgTable();
const char* msgGetTextMapped(u32 id);
u32 langMappedId(u32 id);      // the id msgGetTextMapped looks up
