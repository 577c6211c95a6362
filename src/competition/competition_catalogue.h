// The competitions of block B (ids 0-66): kind, group, names, the league
// whose data they use, presentation class, calendar month, commentary class
// and the pictures and presentation ids shown for them.
#pragma once

#include "console/types.h"

inline constexpr u8 kCompetitionCount = 67;
inline constexpr u8 kCompetitionKindAbsent = 19;   // while block B is unavailable
inline constexpr u8 kCompetitionKindUnknown = 7;   // ids above 66

u8 mdbCurrentCompetition();
u8 mdbCurrentCompetitionOr0();
void mdbSetCurrentCompetition(u8 id);
int mdbIsCompetition36to38();
u8 mdbCompetitionKind(u32 id);
u8 mdbCompetitionGroup();
u8 mdbSecondCompetitionClass();
const char* mdbCompetitionName(u32 id);
u32 mdbCompetitionLeague(u32 id, u32 variant);
u8 mdbCompetitionNameEdited(u32 id, u32 variant);
u8 mdbCompetitionMonth();
u8 mdbCommentaryClass(u32 id);
u8 mdbTeamCategoryClass(u32 team);
u8 mdbUserTeamCategoryClass();
s32 mdbCompetitionPicture();
s32 mdbCompetitionPresId(u32 gameMode);
s32 mdbModePresId(u32 gameMode);

// The presentation class a competition takes when it becomes current.
u8 mdbCompetitionClass(u32 id);
