// Block B's match history of the league modes: the meeting record of every
// opponent, the side event entries, the two scorer rankings, the players'
// status table and the start request word.
#pragma once

#include "console/types.h"

inline constexpr u32 kLeagueMeetingsOffset = 763844;   // in block B
inline constexpr u32 kLeagueMeetingBytes = 7196;
inline constexpr u32 kLeagueMeetings = 19;
inline constexpr u32 kLeagueMeetingPlayers = 18;
inline constexpr u32 kLeagueMeetingIndexByte = 44;     // in block B's header
inline constexpr u32 kSideEventsAt = 2012;             // in block B's header
inline constexpr u32 kSideEventEntries = 88;
inline constexpr u32 kScorerEntriesAt = 5470;          // in block B's header
inline constexpr u32 kScorerRankMax = 32;

void mdbResetMeetings();
u8 mdbFindMeeting(u32 key);        // key 255: the first free record; 255 none
u8* mdbMeetingByKey(u32 key);
u8* mdbMeeting(u32 index);
// src has a meeting record's shape from its byte 0; tag -2 writes without one.
void mdbRecordMeeting(const u8* src, s32 tag);
void mdbWriteMeeting(const u8* src, s32 tag, u32 opponent, u32 userSide);
u8 mdbLastSquadByte(u32 side, u32 member);
u16 mdbLastSquadId(u32 side, u32 member);

u8 mdbSideByte(u32 side);
u8* mdbSideEventEntry(u32 teamSlot, u32 player, u32 eventClass);

// Scorer rankings: the overlay fills the order arrays and counts.
u16* mdbRankOrder1();
u16* mdbRankOrder2();
void mdbSetRankCount1(u16 count);
void mdbSetRankCount2(u16 count);
u32 mdbScorerRank(u32 teamSlot, u32 playerId);
u32 mdbScorerRank2(u32 teamSlot, u32 playerId);
u16 mdbRankValue(u32 rank);
u16 mdbRankValue2(u32 rank);
u16 mdbRankedPlayer(u32 rank, u32 ranking);   // ranking 1 the first, 0 the second

u8 mdbPlayerStatusOf(u32 side, u32 index);     // 4 none
void mdbSetPlayerStatus(u32 side, u32 index, u8 role);   // the summary builder's
void mdbSetStartRequest(u32 value);
u32 mdbStartRequest();
