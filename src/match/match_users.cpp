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
int mchIsSideComputer(int side) {
    for (int n = 0; n < kMatchUsers; ++n) {
        const MatchUser* u = mchUser(n);
        if (u->byte0 < 8 && u->byte1 == side) return 0;
    }
    return 1;
}
