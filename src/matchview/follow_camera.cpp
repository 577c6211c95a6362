// Least form of the follow camera until it lands: an inactive work record and
// the fixed positions the broadcast types use.
#include "matchview/follow_camera.h"

#include "matchview/match_camera.h"

namespace {
u32 gFlags = 0;
constexpr f32 kPositions[7][3] = {
    {0, -3584, 16640}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {-9344, -360, 9984}, {0, -358, 10240}, {9344, -360, 9984},
};
}  // namespace

void mcmResetWork() {
    gFlags = 0;
    mcmActorBuffersFree();
}
void mcmLoadPresets() {}
void mcmFollowUpdate() {}
u32 mcmFollowFlags() { return gFlags; }
void mcmFollowClearFlags(u32 bits) { gFlags &= ~bits; }
u8 mcmFollowFixedIndex() { return kFollowNoFixed; }
u8 mcmFollowSideMask() { return 0; }
int mcmFollowEventFlag() { return 0; }

void mcmFixedPosition(u32 index, f32 out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = index < 7 ? kPositions[index][i] : 0.0f;
}
