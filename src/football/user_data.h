// The user data record: play time and the user settings.
#pragma once

#include "console/types.h"

#include <cstddef>

struct DbUserData {
    u32 playTime;     // seconds
    u8 reserved[12];
};
struct DbUserSettings {
    u32 optionWord;   // bit 9: the user's side
    u8 flagByte;      // bit 1: replays wanted
    u8 pad[33];
    u8 installedData; // 1: the archives are read from the installed copy on the card
    u8 pad39[1];
};
static_assert(offsetof(DbUserSettings, installedData) == 38);
DbUserData* dbUserData();
DbUserSettings* dbUserDataSettings();
