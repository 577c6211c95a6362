// What a save holds: the database image and the profile image, written
// together through the save dialog and read back at boot.
#pragma once

#include "console/types.h"

inline constexpr const char* kSaveFolder = "ms0:/PSP/SAVEDATA/QAL2010DATA";
inline constexpr const char* kSaveDatabaseName = "DATABASE.BIN";
inline constexpr const char* kSaveProfileName = "PROFILE.BIN";
// The career league team: the 4,504-byte user team record, then its
// 8,356-byte player data block.
inline constexpr const char* kSaveLeagueTeamName = "LEAGUETEAM.BIN";
inline constexpr u32 kLeagueTeamRecordSize = 4504, kLeagueTeamDataSize = 8356;
inline constexpr u32 kLeagueTeamFileSize = kLeagueTeamRecordSize + kLeagueTeamDataSize;

// Writes both images; on success the saved copies match the live records and
// the dirty masks are clear. The dialog's result (0 saved, negative failed).
s32 savWriteAll();
// The profile image from the card into the user record; 1 taken, 0 none or
// refused (the record is left as it was).
int savLoadProfile();
// Boot: the profile, and a first save on a card that has none.
void savBootCheck();
// A profile image's payload as the card holds it (without the trailer):
// 1 when it is a profile image this program can take.
int savProfileImageOk(const u8* image, u32 size);

// What is wrong with a career league team record (null when it is sound):
// its team a real team, its squad order bytes index its 32 players (0xFF
// none), its source players known players, its squad ids user team ids.
const char* savLeagueTeamFault(const u8* record);
// The career league team from the card into user team 371 (its pointer word
// stays this console's): SAVEDLG_OK, or why not (the team is left as it was).
s32 savLoadLeagueTeam();
