// Block A's records of the last meeting with each opponent, and the summary
// of the last meeting that the runner keeps beside them.
#pragma once

#include "console/types.h"

inline constexpr u32 kMeetingRecordsOffset = 836556;
inline constexpr u32 kMeetingRecordBytes = 7196;
inline constexpr u32 kMeetingRecords = 19;
inline constexpr u32 kMeetingPlayers = 18;
inline constexpr u32 kLastMeetingHeaderByte = 48;

u8* mdaMeetingRecord(u32 n);          // null past 18
u8* mdaMeetingRecordOf(u32 club);
u8 mdaFindMeetingRecord(u32 club);    // club 255: the first free one; 255 none
void mdaClearMeetingRecords();
// src has a meeting record's shape from its byte 0 (the record's byte 2);
// flag 254 asks for the summary without a source.
void mdaStoreMeeting(const u8* src, u32 flag, u32 club, u32 side);
void mdaStoreLastMeeting(const u8* src, u32 flag);

// The last meeting's summary: per side and player a byte and a u16.
u8 mdaLastMeetingByte(u32 side, u32 player);
u16 mdaLastMeetingValue(u32 side, u32 player);
