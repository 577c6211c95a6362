#include "match/match_users.h"

#include "console/memory.h"

namespace { MatchUser* gUsers = nullptr; }
MatchUser* mchUser(int user) {
    if (user < 0 || user >= kMatchUsers) return nullptr;
    if (!gUsers) gUsers = static_cast<MatchUser*>(mem::staticAlloc(sizeof(MatchUser) * kMatchUsers));
    return &gUsers[user];
}
void mchSetUserPad(int user, int pad) {
    if (MatchUser* u = mchUser(user)) u->pad = pad;
}
