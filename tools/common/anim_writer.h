// Writers of keyframe animation blocks and skeletal animation blocks, plain
// and compressed, and the sample animations of the disc: the figure's walk
// cycle and kick, and a camera sweep.
#pragma once

#include <vector>

#include "console/types.h"

namespace animw {

// One key of a keyframe block: channel 0 rotation, 1 position, 2 vector,
// 3-8 scalars (the camera reads 3 near, 4 far, 5 view angle).
struct KfKey {
    f32 rot[4] = {0, 0, 0, 1};
    f32 pos[3] = {0, 0, 0};
    f32 vec[3] = {0, 0, 0};
    f32 scalar[6] = {0, 0, 0, 0, 0, 0};
};

struct KfAnim {
    bool loop = false;
    u32 mask = 0x3;        // animated channels
    KfKey base;            // values of the channels not animated
    std::vector<f32> times;  // key times, the first 0
    std::vector<KfKey> keys;
};

std::vector<u8> buildKeyframe(const KfAnim& a, bool compressed);

// One pose of a skeleton: local rotation and translation per bone.
struct BonePose {
    f32 rot[4] = {0, 0, 0, 1};
    f32 trans[3] = {0, 0, 0};
};

struct SkelAnim {
    std::vector<s16> parents;     // per bone, -1 for a root
    std::vector<f32> times;       // key times, the first 0; the last is the length
    std::vector<std::vector<BonePose>> keys;  // [key][bone]
};

// Kind 1 (shared keys) or kind 0 (per-bone tracks).
std::vector<u8> buildSkeletal(const SkelAnim& a, bool tracks, bool compressed);

u16 floatToHalf(f32 v);
u16 floatToTimeCode(f32 t);

// Samples for the sample figure (7 joints) and the camera.
SkelAnim figureWalk();
SkelAnim figureKick();
KfAnim cameraSweep();
// The walk's length in seconds and the figure's leg swing at its quarter points.
inline constexpr f32 kWalkLength = 1.0f;

}  // namespace animw
