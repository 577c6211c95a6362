// Match users: the eight users of a match, the side each plays for, the
// controller it reads and the actor it controls.
#pragma once

#include "console/types.h"

inline constexpr int kMatchUsers = 8;

struct MatchUser {
    u8 userNo;          // 0-7 a human at a controller, 8 placed without one, 255 not in use
    u8 side;            // 255: not in the match
    u8 nextSideUser;    // next switching user of the side, cyclically; 255 until set
    u8 switchMode;      // 0: locked to lockedSlot
    u8 setupA;
    u8 setupB;
    u8 chosenSlot;
    u8 secondaryMark;
    u8 pad;             // controller, 255 none, 8 placed without one
    u8 firstActor;      // 1 or 12, 255 none
    u8 net1;
    u8 aux;
    u8 net2;
    u8 actor;           // 255 none
    u8 net3;
    u8 lockedSlot;
};
static_assert(sizeof(MatchUser) == 16);

struct MatchUserBlock {
    MatchUser users[kMatchUsers];
    u8 firstSwitchUser[2];
    u8 sideOwner[2];     // controller-selection entry owning the side, 255 none
    u8 netBytes[4];
};

MatchUserBlock* mchUserBlock();
MatchUser* mchUser(int user);   // null outside 0..7

// Accessors ignore users outside 0-7 (reads answer 255, the aux byte 0).
u8 mchGetUserPad(int user);
void mchSetUserPad(int user, u8 pad);
u8 mchGetUserActor(int user);
void mchSetUserActor(int user, u8 actor);
u8 mchGetUserAux(int user);
void mchSetUserAux(int user, u8 value);
void mchClearUserActor(int user);

// 1 when no human controls the side.
int mchIsSideComputer(int side);
int mchFindUserActor(int user);
int mchRefreshUserActors();
// The match reset's values: every user free, unused and without a controller.
void mchResetUsers();

// The controller selection's result: choice per controller entry (0 or 10 not
// placed; the sign the side, negative side 0; the magnitude the kind), the
// entry's switch mode, setup bytes and chosen slot.
struct UserChoice {
    s8 choice;
    u8 switchMode;
    u8 setupA;
    u8 setupB;
    u8 chosenSlot;
};
void mchApplyUserChoices(const UserChoice entries[kMatchUsers]);
// The set-up's stand-in choice: a human on side 0 at controller 0, switching.
void mchSetupDefaultUsers();
