/*
 * Rescales 60 Hz frame counts and per-frame amounts by the motion frame factor; factor 1 returns n
 * unchanged.
 */
#include "matchview/frame_rate.h"

#include "matchview/motion.h"

s32 evsFramesFor60Hz(s32 n) {
    const f32 f = motFrameFactor();
    if (f == 1.0f) return n;
    return s32((f32(n) + f * 0.5f) / f);
}

s32 evsPerFrameFor60Hz(s32 n) {
    const f32 f = motFrameFactor();
    if (f == 1.0f) return n;
    return s32(f32(n) * f);
}
