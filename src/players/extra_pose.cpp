#include "players/extra_pose.h"

#include "gfx3d/animation.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/volatile_memory.h"
#include "matchview/motion.h"
#include "players/character_record.h"

#include <cstring>

namespace {
f32 gFrames[32];

// The motion's skeletal block: the header's offset at byte 24 from its start.
const void* skeletalBlock(const MotionHeader* m) {
    if (!m) return nullptr;
    u16 off = 0;
    std::memcpy(&off, reinterpret_cast<const u8*>(m) + 24, 2);
    return off ? reinterpret_cast<const u8*>(m) + off : nullptr;
}
}  // namespace

void chrSetSkelAnimFrames(CharacterRecord* c, const MotionHeader* motion, f32 frame, int mirror) {
    if (!c) return;
    gFrames[c->index & 31] = frame;
    Skeleton* s = mdiSkeleton(c->instance.get(), 0);
    const void* block = skeletalBlock(motion);
    if (!s || !block) return;
    sklSetAnimation(s, block, anmFramesToTime(frame));
    // the pose pass mirrors the sampled pose on request
    s->mirrorRequest = mirror ? 1 : 0;
}

f32 chrPosedFrame(const CharacterRecord* c) { return c ? gFrames[c->index & 31] : 0; }
