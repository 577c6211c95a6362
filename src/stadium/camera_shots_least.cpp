// Least form of the stadium's camera shots until the camera sequences land:
// a shot runs a fixed length.
#include "stadium/camera_shots.h"

#include "console/types.h"

namespace {
u8 gPlaying = 0, gVariant = 0;
u32 gFrames = 0;
}  // namespace

void stsShotLoad(int variant) { gVariant = u8(variant & 3); }
void stsShotStart() {
    gPlaying = 1;
    gFrames = 0;
}
int stsShotFrameLooped() {
    if (!gPlaying) return 1;
    ++gFrames;
    return 0;
}
int stsShotFrameCounted() {
    if (!gPlaying) return 1;
    if (++gFrames >= 120) {
        gPlaying = 0;
        return 1;
    }
    return 0;
}
int stsShotIsPlaying() { return gPlaying; }
void stsShotStop() {
    gPlaying = 0;
    gFrames = 0;
}
