// Match users: the eight users and their controllers.
#pragma once

#include "console/types.h"

inline constexpr int kMatchUsers = 8;
struct MatchUser {
    u8 byte0;        // 0xff: no side
    u8 byte1, byte2;
    u8 byte3;
    s32 pad;         // controller, 255 none
};
MatchUser* mchUser(int user);   // null outside 0..7
void mchSetUserPad(int user, int pad);
