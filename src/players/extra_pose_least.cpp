// Least form of the extra models' posing until the characters' posing lands:
// the frame is remembered by character number, nothing is drawn differently.
#include "players/extra_pose.h"

#include "players/character_record.h"

namespace {
f32 gFrames[32];
}  // namespace

void chrSetSkelAnimFrames(CharacterRecord* c, const MotionHeader*, f32 frame, int) {
    if (c) gFrames[c->index & 31] = frame;
}
void chrCounterStateStep(CharacterRecord*, const MotionHeader*, s32, int) {}
f32 chrPosedFrame(const CharacterRecord* c) { return c ? gFrames[c->index & 31] : 0; }
