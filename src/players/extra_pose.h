// Posing a character's skeleton at a motion frame (mirrored when asked), and
// its expression step.
#pragma once

#include "console/types.h"

struct CharacterRecord;
struct MotionHeader;

void chrSetSkelAnimFrames(CharacterRecord* c, const MotionHeader* motion, f32 frame, int mirror);
// The per-frame expression step (players/expressions.cpp); 1 when its curves have run out.
int chrCounterStateStep(CharacterRecord* c, const MotionHeader* motion, s32 frame, int mirror);
// The frame and mirror of the last pose (tests).
f32 chrPosedFrame(const CharacterRecord* c);
