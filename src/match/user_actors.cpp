/*
 * Keeps one actor byte per match user in a block that is allocated and filled with 255 on first
 * use; a user out of range reads as 255.
 */
#include "match/user_actors.h"

#include "console/memory.h"
#include "match/match_users.h"

#include <cstring>

namespace {
u8* gActors = nullptr;
u8* actors() {
    if (!gActors) {
        gActors = static_cast<u8*>(mem::staticAlloc(kMatchUsers));
        std::memset(gActors, 255, kMatchUsers);
    }
    return gActors;
}
}  // namespace

u8 mchGetUserActor(int user) { return user >= 0 && user < kMatchUsers ? actors()[user] : 255; }
void mchSetUserActor(int user, u8 actor) {
    if (user >= 0 && user < kMatchUsers) actors()[user] = actor;
}
