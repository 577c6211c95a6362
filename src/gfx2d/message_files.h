// Language-dependent files: texture and resource slots, message tables.
#pragma once

#include "console/types.h"

u32 langTexFileId(int slot);     // file id of the language texture file of a slot
u32 langFileId(int slot);        // file id of a language resource slot
// Starts loading a texture file on heaps {load, keep}, null: the current heap.
void txhFileLoadHeaps(u32 fileId, const s32* heaps);
int langLoadMsgTable(const s32* heaps);  // the slot of the message table
void msgLoadCur(u32 fileId);
void msgUnload(u32 fileId);
int msgIsLoaded(u32 fileId);

// The UTF-8 text of a message id from the loaded message tables, or null. No
// message table holds texts yet, so every id gives null.
const char* msgGetText(u32 id);
const char* msgGetTextMapped(u32 id);
