// The user side's memory carried between matches in the running mode data:
// block A at offset 76 in the career, block B at offset 72 otherwise.
#pragma once

#include "console/types.h"

struct CommentaryMatchInfo;
struct LeadTracker;

inline constexpr u32 kSavedMemorySize = 1140;
inline constexpr u32 kSavedMemoryEntries = 0;
inline constexpr u32 kSavedMemorySide = 1024;
inline constexpr u32 kSavedMemoryGroups = 1088;
inline constexpr u32 kSavedMemoryFirstLeg = 1136;

u8* cmtSavedMemory();      // null without running mode data
int cmtSavedMemoryUsable();
// Copies the saved record into side `side` (0 or 1) and lets the memory
// steps mend it; 0 when there is none to copy.
int cmtMemoryRestore(CommentaryMatchInfo* info, u32 side);
// The match-end steps, then the side's record into the mode data.
int cmtMemorySave(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side);
