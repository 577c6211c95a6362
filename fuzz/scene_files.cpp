// Fuzz target: stadium scene files as the loader delivers them. The input is
// expanded as a packed texture file and member by member as a scene
// container; every block that expands goes through each installer (texture
// sets, model tables into the scene objects, collision sets, shadow map,
// light data, board table) and their queries, and is dropped again.
#include "console/memory.h"
#include "gfx3d/texture_manager.h"
#include "runtime/heap.h"
#include "scene_render.h"
#include "stadium/boards_sky.h"
#include "stadium/collision.h"
#include "stadium/scene_blocks.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"
#include "stadium/shadow_map.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMax = 1u << 20;

// A copy of the block for an installer that works in place.
SceneBlock copyOf(const SceneBlock& b) {
    if (!b.p) return {};
    auto* p = static_cast<u8*>(memAllocAligned(1, 64, b.size));
    if (!p) return {};
    std::memcpy(p, b.p, b.size);
    return {p, b.size};
}

void install(const SceneBlock& b) {
    stsRegisterTextures(b);
    stsUnregisterTextures(b);
    stsAllocObjects();
    stsLoadObjects(b, 0, 0, kSceneObjects);
    stsShowAllObjects();
    stsFreeObjects();
    const f32 pos[3] = {100, -50, 9000}, move[3] = {0, 0, 900};
    f32 hit[3], out[3];
    for (int t = 0; t < 2; ++t) {
        SceneBlock c = copyOf(b);
        stsSetCollisionSet(t, c);
        stsCollideStands(hit, out, pos, move);
        stsIsOffPitchArea(pos);
        stsGetCollisionMarker(&hit[0], &hit[1]);
        stsSetCollisionSet(t, {});
        stsFreeBlock(c);
    }
    SceneBlock s = copyOf(b);
    stsSetShadowMap(s);
    for (f32 x : {-29999.0f, 0.0f, 1234.5f, 29999.9f}) stsLightFactorAt(x, x * 0.7f);
    stsSetShadowMap({});
    stsFreeBlock(s);
    stsSetLightData(b);
    u8 c[4], d[4];
    stsGetNetColour(1, c);
    stsGetClothColours(c, d);
    stsIsRainOnPitch();
    stsSetLightData({});
    stsSetupBoards(b);
    stsBoardTimer();
    stsScrollBoards();
    stsSetupBoards({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        std::string why;
        return scnr::begin(&why);
    }();
    if (!ready || size > kMax) return 0;
    auto* file = static_cast<u8*>(memAlloc(1, u32(size ? size : 1)));
    if (!file) return 0;
    std::memcpy(file, data, size);
    SceneBlock whole = stsExpandPacked(file, u32(size), true);
    install(whole);
    stsFreeBlock(whole);
    for (u32 m = 0; m < 8; ++m)
        for (bool relocate : {true, false}) {
            SceneBlock b = stsExpandMember(file, u32(size), m, relocate);
            install(b);
            for (u32 e = 0; e < 6; ++e) install(stsTableEntry(b, e));
            stsFreeBlock(b);
        }
    memFree(file);
    return 0;
}
