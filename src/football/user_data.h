// The user data record (database slot 0), league names and stadium names.
#pragma once

#include "console/types.h"
#include "football/database.h"

inline constexpr u32 kUserDataSize = 5048;
inline constexpr u32 kLeagueCount = 37;
inline constexpr u32 kLeagueRecordSize = 84;
inline constexpr u32 kStadiumCount = 24;
inline constexpr u32 kStadiumNameSize = 61;
// The eight controller records inside the record.
inline constexpr u32 kUserControllerAt = 528, kUserControllerSize = 24;

// The 68-byte settings block at byte 776 of the record.
struct DbUserSettings {
    u32 optionWord;      // bit 9: the user's side
    u8 flagByte;         // bit 1: replays wanted
    u8 b5[15];
    u8 autosave;         // 796
    u8 b21;
    u8 byte798;
    u8 byte799;
    u8 b24[10];
    u8 switches[2];      // 810, 811
    u8 dataLanguage;     // 812
    u8 systemLanguage;   // 813
    u8 installedData;    // 814: 1 reads the archives from the installed copy
    u8 b39[2];
    u8 flags817;
    u8 b42[26];
};
static_assert(sizeof(DbUserSettings) == 68);
static_assert(offsetof(DbUserSettings, autosave) == 20);
static_assert(offsetof(DbUserSettings, dataLanguage) == 36);
static_assert(offsetof(DbUserSettings, flags817) == 41);

u8* dbUserDataRecord();
u8* dbUserDataStrategyKeys(u32 n);
u8* dbUserDataControllerRecord(u32 n);
u8* dbUserDataMatchOptions();
u8* dbUserDataSoundSettings();
DbUserSettings* dbUserDataSettings();
u8* dbUserDataBlock844();
u8* dbUserDataBlock972();
u8* dbUserDataBlock1020();
// The play-time total in seconds: the first word of the block at 972; 0
// without user data.
u32 dbUserPlayTime();
void dbSetUserPlayTime(u32 seconds);
void dbSetLanguage(u32 language);
u32 dbSystemLanguage();
int dbUserSwitch(u32 which);
void dbSetUserSwitch(u32 which, u32 value);
void dbSetUserByte798(u8 value);
void dbSetUserByte799(u8 value);
void dbSetUserFlag817(u32 bit);
void dbSetUserName(const char* utf8);
void dbUserNameText(char* out);                   // 46 bytes
void dbProfileKeyNameText(const u8* key, char* out);
int dbProfileKeysEqual(const u8* a, const u8* b);
void dbUserDataNop();

u32 dbLeagueIdMapped(u32 league);
u8* dbLeagueRecord(u32 league);
const char* dbLeagueNameImpl(u32 league, u32 ignored);
const char* dbLeagueName(u32 league);
const char* dbLeagueNameMapped(u32 league);
const char* dbLeagueNameMsgText(u32 league, u32 which);
u8 dbLeagueNameEdited(u32 league, u32 ignored);
void dbSetLeagueNameEdited(u32 league, u32 ignored, u8 value);
int dbSetLeagueName(u32 league, u32 ignored, const char* text, u32 reset);

// Ends each stadium name (slot 3) or edited league name (slot 4) inside its field.
void dbUserNamesTerminate(u8* slot, u32 which);
const char* dbNameSlotText(u32 stadium);
const char* dbNameSlotTextOrDefault(u32 stadium);
int dbSetNameSlotText(u32 stadium, const char* text);
void dbSetNameSlotFlag(u32 stadium, u8 value);
const char* dbNameSlotDefaultText(u32 stadium);
