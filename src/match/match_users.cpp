/*
 * Keeps the eight user records in one block that is allocated on first use and reached through a
 * range-checked lookup. Applying the controller selection rebuilds the placement in a fixed order:
 * side owners, placed users, switch modes, then the links and locked slots that depend on them.
 * Last, each locked user is matched to the actor in its slot, which needs the run state and the
 * actors to be set up.
 */
#include "match/match_users.h"

#include "console/memory.h"
#include "match/match_actors.h"

#include <cstring>

namespace {

MatchUserBlock* gBlock = nullptr;

MatchUser* at(int user) { return user >= 0 && user < kMatchUsers ? &mchUserBlock()->users[user] : nullptr; }

// Next record upward (cyclically) on the same side that switches; itself when none.
u8 nextSwitching(const MatchUserBlock* b, int n) {
    // Stops at k = 7, so n itself is not tested: for n = 6 the order is 7, 0, 1, up to 5.
    for (int k = 1; k < kMatchUsers; ++k) {
        const MatchUser& o = b->users[(n + k) % kMatchUsers];
        if (o.side == b->users[n].side && o.switchMode != 0) return u8((n + k) % kMatchUsers);
    }
    return u8(n);
}

}  // namespace

MatchUserBlock* mchUserBlock() {
    if (!gBlock) {
        gBlock = static_cast<MatchUserBlock*>(mem::staticAlloc(sizeof(MatchUserBlock)));
        // 255 reads as "none" in the fields, and as a nonzero switchMode it also keeps
        // mchFindUserActor from searching before a set-up.
        std::memset(gBlock, 255, sizeof *gBlock);
    }
    return gBlock;
}

MatchUser* mchUser(int user) { return at(user); }

u8 mchGetUserPad(int user) { return at(user) ? at(user)->pad : 255; }
void mchSetUserPad(int user, u8 pad) {
    if (MatchUser* u = at(user)) u->pad = pad;
}
u8 mchGetUserActor(int user) { return at(user) ? at(user)->actor : 255; }
void mchSetUserActor(int user, u8 actor) {
    if (MatchUser* u = at(user)) u->actor = actor;
}
u8 mchGetUserAux(int user) { return at(user) ? at(user)->aux : 0; }
void mchSetUserAux(int user, u8 value) {
    if (MatchUser* u = at(user)) u->aux = value;
}
void mchClearUserActor(int user) {
    if (MatchUser* u = at(user)) u->firstActor = u->actor = 255;
}

int mchIsSideComputer(int side) {
    const MatchUserBlock* b = mchUserBlock();
    // The range test comes first because sideOwner has two entries; an owning entry counts as a
    // human even without a user record on the side.
    if (side >= 0 && side < 2 && b->sideOwner[side] < 8) return 0;
    for (const MatchUser& u : b->users)
        if (u.userNo < 8 && u.side == side && u.secondaryMark == 0) return 0;
    return 1;
}

int mchFindUserActor(int user) {
    MatchUser* u = at(user);
    // Only a locked user with a record is searched for; the others keep the actor they have.
    if (!u || u->switchMode != 0 || u->userNo == 8) return 0;
    const u8 ends = mchRun()->endsSwapped & 1;
    for (u32 id = 1; id <= 22; ++id) {
        const MatchActor* a = mchActor(id);
        if (a->team != u->side || !a->controller || !a->controller->active || a->slot != u->lockedSlot) continue;
        u->actor = u8(id);
        // With ends 0, side 0 gets 1 and side 1 gets 12; with ends 1 the two change over.
        u->firstActor = u8(u->side == 0 ? 11 * ends + 1 : 12 - 11 * ends);
        return 1;
    }
    u->actor = u->firstActor = 255;
    return 0;
}

int mchRefreshUserActors() {
    int r = 0;
    for (int n = 0; n < kMatchUsers; ++n) r = mchFindUserActor(n);
    return r;
}

void mchResetUsers() {
    for (MatchUser& u : mchUserBlock()->users) {
        u.switchMode = 4;
        u.userNo = 255;
        u.pad = 255;
    }
}

void mchApplyUserChoices(const UserChoice e[kMatchUsers]) {
    MatchUserBlock* b = mchUserBlock();
    for (MatchUser& u : b->users) {
        u.userNo = u.pad = u.side = u.nextSideUser = 255;
        u.switchMode = 10;
        u.setupA = 0;
    }
    for (int s = 0; s < 2; ++s) {
        b->sideOwner[s] = 255;
        // The lowest entry with -3 or 3 owns the side; the later placement loop gives such an
        // entry no user.
        for (int n = 0; n < kMatchUsers; ++n)
            if (e[n].choice == (s == 0 ? -3 : 3)) {
                b->sideOwner[s] = u8(n);
                break;
            }
    }
    for (int n = 0; n < kMatchUsers; ++n) {
        const int c = e[n].choice, mag = c < 0 ? -c : c;
        if (mag == 0 || mag == 10 || mag == 3) continue;
        MatchUser& u = b->users[n];
        if (mag == 4 || mag == 11) {
            u.userNo = u.pad = 8;
        } else {
            u.userNo = u.pad = u8(n);
            // Choice -2 at entry 5 gives user 5, controller 5, side 0 and the mark that
            // mchIsSideComputer passes over.
            u.secondaryMark = mag == 2 ? 1 : 0;
        }
        u.side = c > 0 ? 1 : 0;
    }
    // Users numbered 8 match no entry here, so they keep switch mode 10 and setupA 0.
    for (int n = 0; n < kMatchUsers; ++n)
        for (MatchUser& u : b->users)
            if (u.userNo == n) {
                u.switchMode = e[n].switchMode;
                u.setupA = e[n].setupA;
            }
    for (int s = 0; s < 2; ++s) {
        b->firstSwitchUser[s] = 255;
        for (int n = 0; n < kMatchUsers; ++n)
            if (b->users[n].side == s && b->users[n].switchMode != 0) {
                b->firstSwitchUser[s] = u8(n);
                break;
            }
    }
    for (int n = 0; n < kMatchUsers; ++n) {
        MatchUser& u = b->users[n];
        if (u.userNo < 8) u.chosenSlot = e[n].chosenSlot;
        u.setupB = e[n].setupB;
        if (u.side > 1) continue;
        // nextSwitching reads the side and mode of other users, so this has to wait until both are
        // final for all eight.
        if (u.switchMode == 0) u.lockedSlot = u.chosenSlot;
        else u.nextSideUser = nextSwitching(b, n);
    }
    mchRefreshUserActors();
}

void mchSetupDefaultUsers() {
    UserChoice e[kMatchUsers] = {};
    // The other seven entries have choice 0 and stay unplaced.
    e[0] = UserChoice{-1, 1, 0, 0, 0};
    mchApplyUserChoices(e);
}
