// What the kit texture tests share: a console with the heaps and the texture
// registry, the shared textures the composition reads (base palette 8000,
// mark sheets 4200/4201, patches 4220/4221), the loads the cache asks for
// taken instead of sent, and pixel reads of registered textures.
#pragma once

#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "kit_writer.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/kit_cache.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"
#include "support/character_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kitrig {

struct Job {
    FileId id;
    FileLoadCallback cb;
    std::vector<u8> data;
};
inline std::vector<Job> gJobs;
inline int takeJob(FileId id, FileLoadCallback cb, const void* data, u32 len, const FileLoadOptions* opts) {
    EXPECT_EQ(opts->flags, FILE_LOAD_UNCHANGED);
    const u8* d = static_cast<const u8*>(data);
    gJobs.push_back(Job{id, cb, std::vector<u8>(d, d + len)});
    return 1;
}

inline u8* place(const std::vector<u8>& bytes) {
    u8* p = static_cast<u8*>(memAllocAny(u32(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// Completes a taken job with the file's bytes (copied into a heap block the
// callback owns), as the loader's expander thread would.
inline void complete(const Job& j, const std::vector<u8>& file) {
    FileLoadResult r{};
    std::memcpy(r.callerData, j.data.data(), j.data.size());
    r.fileId = j.id;
    r.data = file.empty() ? 0 : mem::addrOf(place(file));
    r.size = u32(file.size());
    j.cb(&r);
}

inline TexImage* registerTex(u32 id, int kind, int w, int h, bool clut) {
    TexImage* t = clut ? txmCreate(nullptr, id, kind, w, h) : txmCreateNoClut(nullptr, id, kind, w, h);
    EXPECT_EQ(txmRegister(t), 0);
    return t;
}

// Index at (x, y) of level 0.
inline int pixel(u32 id, int x, int y) {
    TexImage* t = txmFind(id);
    if (!t) return -1;
    std::vector<u8> lin(size_t(txmLinearBytes(t)));
    txmUnswizzle(lin.data(), t);
    const u32 row = txmLevelRowBytes(t, 0);
    const u8 b = lin[size_t(y) * row + size_t(t->format == 4 ? x / 2 : x)];
    return t->format == 4 ? ((x & 1) ? b >> 4 : b & 15) : b;
}
inline u32 clutEntry(u32 id, int i) {
    u32 v;
    std::memcpy(&v, txmClutEntry(txmFind(id), i), 4);
    return v;
}

inline kitw::Indexed filled(int w, int h, u8 v, int entries = 256) {
    kitw::Indexed p = kitw::blank(w, h, entries);
    std::fill(p.idx.begin(), p.idx.end(), v);
    for (int i = 0; i < entries; ++i) p.clut[size_t(i) * 4] = u8(i), p.clut[size_t(i) * 4 + 3] = 128;
    return p;
}

class KitRig : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootCharacters();
        gJobs.clear();
        chrKitTexSetLoader(takeJob);
        TexImage* base = registerTex(KIT_TEX_BASE_PALETTE, kTexKindT8, 8, 8, true);
        txmClutFill(base, 0xFFFFFFFFu, 0, 256);
        TexImage* marks = registerTex(KIT_TEX_MARKS_FULL, kTexKindT8, 16, 8, true);
        TexImage* marksQ = registerTex(KIT_TEX_MARKS_QUARTER, kTexKindT8, 4, 2, true);
        std::vector<u8> ones(16 * 8, 1);
        txmSetPixels(marks, ones.data());
        txmSetPixels(marksQ, ones.data());
        for (int i = 0; i < 24; ++i) txmClutFill(marks, 0x80000000u | u32(i), i, 1);
        TexImage* patch = registerTex(KIT_TEX_PATCH_FULL, kTexKindT8, 16, 8, true);
        TexImage* patchQ = registerTex(KIT_TEX_PATCH_QUARTER, kTexKindT8, 16, 8, true);
        std::vector<u8> twos(16 * 8, 2);
        txmSetPixels(patch, twos.data());
        txmSetPixels(patchQ, twos.data());
    }
    void TearDown() override {
        chrKitTexSetLoader(nullptr);
        rig::haltCharacters();
    }
    // A kit block of composition kind `kind` (base design 0, overlays off).
    static u8* block(u8 kind, u8 modelType = 0) {
        u8* b = static_cast<u8*>(memCallocAny(128, 1));
        b[KAB_KIND] = kind;
        b[KAB_MODEL_TYPE] = modelType;
        const s32 none = -1;
        std::memcpy(b + KAB_PART_DESIGNS + 16, &none, 4);   // part 5
        std::memcpy(b + KAB_PART_DESIGNS + 20, &none, 4);   // part 6
        return b;
    }
    static CharacterRecord* wearer(u32 index, u8* kitBlock) {
        CharacterRecord* c = chrCreate(index);
        c->kind = 0;
        c->modelState = 1;
        c->kitBlock = mem::addrOf(kitBlock);
        return c;
    }
};

}  // namespace kitrig
