// The user data record: play time and the user settings.
#pragma once

#include "console/types.h"

struct DbUserData {
    u32 playTime;     // seconds
    u8 reserved[12];
};
struct DbUserSettings {
    u32 optionWord;   // bit 9: the user's side
    u8 flagByte;      // bit 1: replays wanted
    u8 pad[3];
};
DbUserData* dbUserData();
DbUserSettings* dbUserDataSettings();
