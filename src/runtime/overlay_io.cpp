/*
 * Links the overlay manager to the heaps and the file loader: ovlioSubmit starts a load that
 * carries the overlay number as caller data, and ovlOnLoaded reads that number back on completion
 * and passes it on with the delivered size.
 */
#include "runtime/overlay_io.h"

#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "runtime/system.h"

void* ovlioCalloc(u32 size) { return memCallocAny(1, size); }
void* ovlioAlloc(u32 size) { return memAllocAny(size); }
void ovlioFree(void* p) { memFree(p); }
u32 ovlioFileSize(u32 fileId) { return fileGetSize(fileId); }

int ovlioSubmit(u32 fileId, s32 overlay, u32 target) {
    const FileLoadOptions opt{FILE_LOAD_UNCHANGED, 0, target, 0, 0};  // straight into the area, never freed
    return fileLoadEx(fileId, ovlOnLoaded, &overlay, sizeof overlay, &opt);
}

void ovlOnLoaded(const FileLoadResult* r) {
    if (!r) return;
    // A result without data goes on as size 0.
    ovlOnLoadedImage(s32(rdU32(r->callerData)), r->data ? r->size : 0);
}

void ovlioFatal(s32 overlay, u32 fileId, const char* why) {
    char what[160];
    fileDescribe(fileId, what, sizeof what);
    sysFatal("overlay %d cannot be loaded: its image, file 0x%x (%s), %s", overlay, fileId, what, why);
}
