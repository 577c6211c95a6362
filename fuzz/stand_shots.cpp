// Fuzz target: stand data, camera shot tables and object tables. The input
// goes in as a stand data block, and every query and pick runs over it; as
// the prop set of a scene, whose shots play to their end with their
// commands; and as an object table of a model slot, a texture slot and a
// camera library slot, each freed again.
#include "console/memory.h"
#include "runtime/heap.h"
#include "scene_render.h"
#include "scene_writer.h"
#include "stadium/camera_shots.h"
#include "stadium/object_tables.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_conditions.h"
#include "stadium/stand_data.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool gReady = false;

void standQueries(const u8* data, size_t size) {
    auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(size ? size : 1)));
    if (!p) return;
    std::memcpy(p, data, size);
    stsSetCrowdLevels(3, 2);
    stsSetStandData({p, u32(size)});
    f32 out[3], v = 0;
    const f32* grid = nullptr;
    for (int s = 0; s < 4; ++s) {
        for (u32 k : {0u, 1u, 2u, 4u, 0x20u, 0x40u})
            for (int i = 0; i < 3; ++i) stsPickStandArea(s, k);
        stsRandomCrowdPoint(out, s);
        stsRandomAreaWithValue(1, s, out, &v);
        stsRandomEdgePoint(out, out, s, 0x20);
        for (int var = 0; var < 2; ++var) {
            const int n = stsFlagPointCount(var, s);
            for (int i = 0; i < n && i < 64; ++i) stsFlagPoint(var, s, i, out, &v);
            stsStandCount(var, s);
        }
        stsGiantFlagGrid(s, &grid);
    }
    f32 size1;
    int g, f;
    for (int i = 0; i < stsLightPointCount(); ++i) stsLightPoint(i, out, &size1, &g, &f);
    stsSetStandData({});
    memFree(p);
}

void shots(const u8* data, size_t size) {
    SceneBlocks& b = stsBlocks();
    auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(size < 4 ? 4 : size)));
    if (!p) return;
    std::memset(p, 0, 4);
    std::memcpy(p, data, size);
    // The prop set's item table as its loader leaves it: checked offsets turned into addresses.
    const u32 n = rdU32(p);
    bool ok = size >= 4 && u64(n) * 4 + 4 <= size && n <= 64;
    for (u32 i = 0; ok && i < n; ++i) ok = rdU32(p + 4 + 4 * i) < size;
    if (ok) {
        for (u32 i = 0; i < n; ++i) wrU32(p + 4 + 4 * i, mem::addrOf(p) + rdU32(p + 4 + 4 * i));
        b.propSet = {p, u32(size)};
        stsSetCameraShotMode(0, 0);
        stsStartCameraSequence();
        for (int i = 0; i < 2000 && !stsPlayCameraShots(); ++i) {}
        stsEndCameraSequence();
        b.propSet = {};
    }
    memFree(p);
}

void tables(const u8* data, size_t size) {
    for (int slot : {0, 2, 5}) {
        auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(size ? size : 1)));
        if (!p) return;
        std::memcpy(p, data, size);
        const int taken = slot == 0 ? stsTableParseTexBlock(slot, p, u32(size)) : stsTableParseBlock(slot, p, u32(size));
        if (taken) stsTableFree(slot);   // the slot owns the block and frees it
        else memFree(p);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    if (!gReady) {
        std::string why;
        if (!scnr::begin(&why) || !scnr::start(scnw::sampleSceneFiles(), scnr::Conditions{}, &why)) return 0;
        gReady = true;
    }
    standQueries(data, size);
    shots(data, size);
    tables(data, size);
    return 0;
}
