// Fuzz target: keyframe and skeletal animation blocks as the loaders take
// them. Byte 0 is the skeleton's bone count (1-64) and byte 1 its parent
// pattern; the rest is the block. A block that passes its check is played,
// sampled inside and outside its length, posed, mirrored and blended.
#include "gfx3d/animation.h"
#include "gfx3d/skeleton.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const f32 kTimes[] = {0.0f, 0.3f, 1.0f, 7.5f, -2.0f, 1e9f, -1e9f, std::numeric_limits<f32>::quiet_NaN()};

void playKeyframe(const u8* b) {
    KeyframePlayer p;
    anmPlayerReset(&p);
    anmPlayerStart(&p, b, 0);
    for (f32 t : kTimes)
        for (int loop = 0; loop < 2; ++loop) {
            anmPlayerSetTime(&p, t);
            anmUpdate(&p, loop);
            anmUpdate(&p, loop);
        }
}

struct Rig {
    std::vector<SkeletonBone> bones;
    Skeleton skl{};
    Rig(u32 n, u8 pattern) : bones(n) {
        for (u32 j = 0; j < n; ++j) {
            bones[j].next = j + 1 < n ? &bones[j + 1] : nullptr;
            // pattern bit k picks a chain or a star for bone k % 8
            bones[j].parent = j == 0 ? nullptr : ((pattern >> (j % 8)) & 1) ? &bones[j - 1] : &bones[0];
            bones[j].key0Rot = bones[j].localRot = Quat{0, 0, 0, 1};
        }
        sklReset(&skl);
        sklSetBones(&skl, bones.data());
    }
};

void playSkeletal(const u8* b, u32 n, u8 pattern) {
    Rig a(n, pattern), c(n, pattern), d(n, pattern);
    std::vector<u8> map(n);
    for (u32 j = 0; j < n; ++j) map[j] = u8((j * 7 + pattern) % (n + 1) == n ? 255 : (j * 7 + pattern) % (n + 1));
    sklBuildLinks(&a.skl, map.data());
    for (f32 t : kTimes) {
        sklSetAnimation(&a.skl, b, t);
        a.skl.mirrorRequest = u8(pattern & 1);
        for (int loop = 0; loop < 2; ++loop) {
            sklPlay(&a.skl, loop);
            sklApplyPose(&a.skl);
        }
    }
    sklSetAnimation(&c.skl, b, 0.5f);
    sklApplyPose(&c.skl);
    sklBlend(&d.skl, &a.skl, &c.skl, 0.5f);
    sklApplyPose(&d.skl);
    sklStartBlend(&a.skl, b, 0.25f, 0.5f);
    for (int i = 0; i < 4; ++i) sklPlay(&a.skl, 1);
    sklApplyPose(&a.skl);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const u32 bones = 1 + data[0] % 64;
    const u8 pattern = data[1];
    // An exact-size copy: a read past the block is a read past the buffer.
    std::vector<u8> block(data + 2, data + size);
    const u32 n = u32(block.size());
    if (n == 0) return 0;
    if (anmIsValid(n >= 4 ? block.data() : nullptr)) {
        if (anmCheckBlock(block.data(), n)) playKeyframe(block.data());
    } else if (sklCheckBlock(block.data(), n, bones)) {
        playSkeletal(block.data(), bones, pattern);
    }
    return 0;
}
