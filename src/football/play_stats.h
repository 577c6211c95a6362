// Play statistics: each finished match one user played becomes a history
// entry, running totals, averages and ratings of the user profile.
#pragma once

#include "console/types.h"
#include "football/user_record.h"

void urecMatchWatch();
void urecStatsFrame();
s16 urecUserSideValue(u32 i);
void urecDisableCounting(u32 flag);
void urecGather();
// The event log's shots (kind 10 and the restarts of class D) and time stamps.
u32 urecEventFilter(u32 event);
// Longest shot and goal distance per side, idx 15 and 16.
void urecGatherShotDistances(UrecSideBlock* sides);
void urecGatherSnapshot();
u32 urecTakeResult();

// The steps of the recording, for callers that hold a gathered block.
void urecSetUserFlags(UrecMatchBlock* b);
void urecRecordMatch(u32 kind);
void urecBuildMatchEntry(UrecMatchEntry* e);
void urecAccumulate(u32 kind);
void urecComputeAverages(u32 kind);
void urecComputeRatings();
