// The engine's motions: ball play's classes and contact codes, and the idle,
// run, kick and trap it plays. The sample motion files carry these headers.
#pragma once

#include "console/types.h"

struct GmoMotionDef {
    u16 id;
    u8 contact;     // 19: no ball contact
    u8 cls;
    u8 length;      // frames
    u8 flags;       // bit 0 loops
    u8 loopStart2, loopEnd2;
    u16 followMotion;
    u16 followPos;
    u16 eventFrame2;
};

inline constexpr u32 kGmoMotionCount = 63;
extern const GmoMotionDef kGmoMotions[kGmoMotionCount];
