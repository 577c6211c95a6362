// What the overlay manager needs of the heaps and the file loader.
#pragma once

#include "console/types.h"

void* ovlioCalloc(u32 size);
void* ovlioAlloc(u32 size);
void ovlioFree(void* p);
// Size of a file in bytes as the loader will deliver it; 0 when unknown.
u32 ovlioFileSize(u32 fileId);
// Starts an unchanged load of fileId straight into target; completion calls
// ovlOnLoaded with the overlay number as caller data. 0 when not started.
int ovlioSubmit(u32 fileId, s32 overlay, u32 target);

// An overlay's image cannot be used (`why`: "is missing", ...): the program
// says which file and stops.
void ovlioFatal(s32 overlay, u32 fileId, const char* why);

// The part of the completion that does not depend on the loader's record.
void ovlOnLoadedImage(s32 overlay, u32 deliveredSize);
