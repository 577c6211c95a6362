/*
 * Starts loading a message file unless its table exists, and hands the loaded image to
 * msgBuildTable together with the heap that is to keep the tables.
 */
#include "gfx2d/message_files.h"

#include "runtime/file_loader.h"
#include "runtime/heap.h"

#include <cstring>

void msgLoad(u32 fileId, const s32* heaps) {
    if (msgFindTable(fileId)) return;
    FileLoadOptions o{};
    o.readHeap = heaps ? heaps[0] : memGetCurrentHeap();
    o.targetHeap = 0;
    s32 keep = heaps ? heaps[1] : memGetCurrentHeap();
    fileLoadEx(fileId, msgOnLoaded, &keep, 4, &o);
}

void msgLoadCur(u32 fileId) { msgLoad(fileId, nullptr); }

void msgOnLoaded(const FileLoadResult* r) {
    void* data = reinterpret_cast<void*>(uintptr_t(r->data));
    if (!data) return;
    s32 keep;
    std::memcpy(&keep, r->callerData, 4);
    // A successful build has already freed the image; on 0 it still belongs here.
    if (!msgBuildTable(r->fileId, data, r->size, keep)) memFree(data);
}
