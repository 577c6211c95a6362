// The mode data's event-kind flags and the current stage's teams, as the
// stage emblems ask them. Least forms until the competitions are built: no
// mode data block exists, so both flags answer 255 (no data) and the stage
// has no teams, unless the host sets them.
#pragma once

#include "console/types.h"

int mdaEventKindFlag();             // 0 ordinary match of block A
int mdbEventKindFlag();             // 0 ordinary match of block B
u32 compCupTeamCount(u32 stage);
u32 compCurrentStage();
u32 compStageTeamId(u32 index);     // 0xffff past the end

// Host control (tests, later competition work).
inline constexpr u32 kCompStageTeamsMax = 32;
void compSetEventKindFlags(u8 blockA, u8 blockB);
void compSetStageTeams(u32 stage, const u16* teams, u32 count);   // count above 32 is taken as 32
