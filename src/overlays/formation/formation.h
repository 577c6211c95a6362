// Formation screen (overlay 27, area 3).
#pragma once

#include "console/types.h"

inline constexpr s32 kFmoOverlay = 27;
inline constexpr s32 kFmoArea = 3;
inline constexpr u32 kFmoSideWorkSize = 2816;   // the line-up data sits at +2398 (358 bytes)
inline constexpr u32 kFmoLineupOffset = 2398;
// Polls a session runs before it reports itself finished: the board stays up two seconds.
inline constexpr u32 kFmoSessionPolls = 60;

void fmoSessionBegin(s32 kind, s32 value);
int fmoSessionPoll();  // 0 running, 1 finished, 255 abandoned
void fmoSessionEnd();
void* fmoSideWork(u32 side);  // work record of side 0 or 1, null otherwise
// The side the screen edits: the one this console plays (the home side on a
// single console); -1 when the console plays no side of the match.
int fmoEditSide();
