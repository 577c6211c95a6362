// The league modes' report of a finished match (`LeagueMatchReport`), built
// from the engine's match summaries, and the second buffer beside it.
#pragma once

#include "console/types.h"

inline constexpr u32 kLeagueReportBytes = 6220;
inline constexpr u32 kLeagueExtraBytes = 594;
inline constexpr u32 kLeagueReportPlayersAt = 76;
inline constexpr u32 kLeagueFlaggedIdByte = 2008;   // in block B's header

void mdbBuildMatchSummary();
u8* mdbMatchSummary();   // null while online
u8* mdbMatchExtra();
void mdbClearMatchSummary();
void mdbClearMatchExtra();
