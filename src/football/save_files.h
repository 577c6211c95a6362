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

// The card's database and profile read as one set (one save generation).
struct SavSet {
    s32 result;          // the set reader's: SAVEDLG_OK, _NOT_FOUND or _DAMAGED
    s32 dbSize;          // payload size or an error; an unchecked image that fails its checks is _DAMAGED
    s32 profileSize;
    u32 generation;
    int whole;
    u8 dbTaken, profileTaken;   // SAVEDLG_NAME_*
    int dbUnchecked, profileUnchecked;
};
// Reads both into database (kDbFileSize bytes) and profile (kUrecImageSize);
// a null buffer reads into scratch. With log set, names the generation, the
// names taken and an image taken without its check trailer.
SavSet savReadSet(u8* database, u8* profile, bool log);
// What is wrong with a database image taken without its check trailer
// (null when its fields are in their ranges).
const char* savDatabaseImageFault(const u8* image);

// Writes both images; on success the saved copies match the live records and
// the dirty masks are clear. The dialog's result (0 saved, negative failed).
s32 savWriteAll();
// The profile image from the card into the user record; 1 taken, 0 none or
// refused (the record is left as it was).
int savLoadProfile();
// Boot: the profile, and a first save on a card that holds no copy of
// either file under any name.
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
