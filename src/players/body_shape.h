// Body shape: a character's widths, head scales and joint scales from its
// height, weight, body type and head shapes, through the shared body shape
// data; the character's looks; the two shared skeletons.
#pragma once
#include "console/types.h"

struct CharacterRecord;

inline constexpr int kChrJoints = 19;
extern const s16 kChrJointParents[kChrJoints];

void chrUpdateBodyShape(CharacterRecord* c);
void chrUpdateBodyShapeAll();
// The 44-byte look: kit model id, then the appearance bytes.
void chrSetAppearance(CharacterRecord* c, const u8* appearance);
f32 chrBodyMinWeight(f32 height);
f32 chrBodyMaxWeight(f32 height);
void chrInitSharedSkeletons();
