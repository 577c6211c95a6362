// Fuzz target: texture files and image-set files as their completion callbacks
// take them. A texture file is loaded both ways (every texture made at once;
// kept and made one by one) and unloaded; an image set is loaded and every
// picture of every category decoded into its texture and released. The heap,
// the loader, the GU and the render queue are small stand-ins here.
#include "gfx2d/image_set.h"
#include "gfx2d/texture_handle.h"
#include "gfx2d/texture_names.h"
#include "gfx3d/texture_manager.h"
#include "support/texture_stubs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using fuzz::bump;

FileLoadResult resultFor(u32 fileId, const uint8_t* data, size_t size, u32 word) {
    FileLoadResult r{};
    void* block = bump(u32(size));
    if (block) std::memcpy(block, data, size);
    r.fileId = fileId;
    r.data = mem::addrOf(block);
    r.size = block ? u32(size) : 0;
    std::memcpy(r.callerData, &word, 4);
    return r;
}

}  // namespace

// The engine's neighbours, as little as the 2D readers need of them.
void* memCallocAny(u32 count, u32 size) { return memCalloc(1, count, size); }
void* memAlloc(HeapId, u32 size) { return bump(size); }
void sceGuShadeModel(int) {}
void sceGuColor(unsigned int) {}
void* sceGuGetMemory(int) { return nullptr; }
void sceGuDrawArray(int, int, int, const void*, const void*) {}
int fileLoadEx(FileId, FileLoadCallback, const void*, u32, const FileLoadOptions*) { return 0; }
RenderEntry* rqEntryNew() { return nullptr; }
void rqEntryFree(RenderEntry*) {}
int rqEntrySet(RenderEntry*, void*, RqDrawFn) { return 0; }
void rqEntrySetSize(RenderEntry*, u32) {}
int rqEnqueueLayer0(RenderEntry*, f32) { return 0; }
int rqDefaultLayer() { return 0; }
u32 rqGetFrameFlags() { return 0; }
FrameNode* rqAddFrameNode(void*, RqUpdateFn) { return nullptr; }
void rqFreeFrameNode(FrameNode*) {}
void rqTransformVerts(ScreenVertex*, const f32 (*)[4], const f32*, const f32*, const f32*, int) {}
int txhWindingTest(const ScreenVertex*, int) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz::mapMemory();
    // As a texture file, made at once and then kept for making on demand.
    fuzz::gPool.reset();
    txmInit();
    txhReset();
    txhAddNameList(txhBuiltinNameList());
    txhInitNames(16);
    FileLoadResult r = resultFor(0x10500, data, size, 1);
    txhFileOnLoaded(&r);
    txhFileUnload(0x10500);
    r = resultFor(0x10501, data, size, 1);
    txhFileOnLoadedKeep(&r);
    if (TexFile* f = txhFileFind(0x10501)) {
        for (u32 i = 0; i < f->count; ++i) txhFileCreateOne(f, f->ids[i], 1);
        for (u32 i = 0; i < f->count; ++i) txhFileReleaseOne(f, f->ids[i]);
    }
    txhFileUnload(0x10501);
    // As an image set: every picture of the three categories decoded.
    static const u32 sizes[3] = {144, 210, 12};
    imsReset();
    imsInitTable(3, imsBootFileTable());
    imsSetCategorySizesFrom(sizes);
    r = resultFor(0x10243, data, size, 1);
    imsOnLoaded(&r);
    if (const ImageSetEntry* e = imsGetEntry(1)) {
        const auto* cats = e->data->categoryTable ? mem::ptr<ImageSetCategory>(e->data->categoryTable) : nullptr;
        for (int c = 0; cats && c < kImsCategories; ++c)
            for (u32 i = 0; i < cats[c].count && i < 64 && cats[c].records; ++i) {
                const int id = mem::ptr<ImageRecord>(cats[c].records)[i].id;
                imsRefFree(imsRefNew(1, id, c));
            }
    }
    imsUnload(1);
    return 0;
}
