// The user side's memory carried between matches in the running mode data:
// block A at offset 76 in the career, block B at offset 72 otherwise.
#pragma once

#include "console/types.h"

struct CommentaryMatchInfo;
struct LeadTracker;
struct CmiPlayerMemo;
struct CmiSideInfo;
struct CmiGroupRow;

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
// The same from a record of `size` bytes (shorter than the record: nothing).
int cmtMemoryRestoreFrom(CommentaryMatchInfo* info, u32 side, const u8* record, u32 size);
// The match-end steps, then the side's record into the mode data.
int cmtMemorySave(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side);

// The record's parts, field by field in little-endian order.
void cmtWriteSavedEntries(u8* record, const CmiPlayerMemo (&players)[32]);
void cmtReadSavedEntries(const u8* record, CmiPlayerMemo (&players)[32]);
void cmtWriteSavedSide(u8* record, const CmiSideInfo& side, s32 firstLegBits);
void cmtReadSavedSide(const u8* record, CmiSideInfo& side, s32& firstLegBits);
void cmtWriteSavedGroups(u8* record, const CmiGroupRow (&group)[4]);
void cmtReadSavedGroups(const u8* record, CmiGroupRow (&group)[4]);
