// Character expressions: the face and hand morph curves of the three morph
// slots chosen by a small per-character state machine (the motion's own
// curves, the shared expression groups, or random idle expressions), and the
// finger parts shown from the hand weights.
#pragma once
#include "console/types.h"

struct CharacterRecord;
struct MotionHeader;

// 1 once the frame has passed the end of all three curves.
int chrApplyExpression(CharacterRecord* c, const MotionHeader* motion, s32 frame, int mirror);
void chrUpdateHandParts(CharacterRecord* c, int mirror);
void chrSetExpressionSide(u8 side);
