// The emblems of the current competition stage's teams, kept as textures of
// their own under keys 29800 + entry while a competition match is prepared
// and shown. In use only when the set-up's stage-emblem flag is set and the
// mode data's event-kind flag is 0.
#pragma once

#include "console/types.h"

struct TexHandle;

inline constexpr u32 kStageEmblemEntries = 20;
inline constexpr u32 kStageEmblemKey = 29800;

void mtdCompEmblemSetCreate();
void mtdCompEmblemSetFill();
int mtdCompEmblemSetRegister();   // the last detach result, or the event-kind flag
TexHandle* mtdCompEmblemByTeam(u32 team);
void mtdCompEmblemSetRelease();
void mtdCompEmblemSetFree();
