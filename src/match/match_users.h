// Match users: the eight users and their controllers.
#pragma once

#include "console/types.h"

inline constexpr int kMatchUsers = 8;
struct MatchUser {
    u8 byte0;        // user number: 0-7 a human at a controller, 8 no controller, 255 not in use
    u8 byte1;        // side, 255 not in the match
    u8 byte2;
    u8 byte3;
    s32 pad;         // controller, 255 none
};
MatchUser* mchUser(int user);   // null outside 0..7
void mchSetUserPad(int user, int pad);
// 1 when no human at a controller plays for the side.
int mchIsSideComputer(int side);
