// Language-dependent files: texture and resource slots, message tables.
#pragma once

#include "console/types.h"

u32 langTexFileId(int slot);     // file id of the language texture file of a slot
u32 langFileId(int slot);        // file id of a language resource slot
int langLoadMsgTable(const s32* heaps);  // the slot of the message table
void msgLoadCur(u32 fileId);
void msgUnload(u32 fileId);
int msgIsLoaded(u32 fileId);
