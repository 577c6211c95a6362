/*
 * Lets the connected pads choose a side and settings, then hands the choices to the match and,
 * outside career mode, to the store that the game mode uses. The state sits in one resident record
 * that the first access creates. cselDefaults prepares it; after that cselInputStep reads the
 * events and decisions in the work record, lets the main pad act first through cselMainStep and
 * then steps the users' pages. The match receives the result through cselBuildMatchUsers, which
 * cselApply calls. The sign of a side picks the team, negative for side 0 and positive for side 1,
 * while 0 and 10 mean no side.
 */
#include "screens/setup/side_select.h"

#include "competition/career_squads.h"
#include "console/memory.h"
#include "football/strategy_keys.h"
#include "football/user_data.h"
#include "match/match_users.h"
#include "menu/help_window.h"
#include "net/online.h"
#include "overlays/league_prog/league_queries.h"
#include "overlays/league_prog/league_team_records_least.h"
#include "runtime/flow_state.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "runtime/sys_utils.h"
#include "screens/setup/csel_main_pad.h"
#include "screens/setup/csel_screen.h"
#include "screens/setup/pad_sides.h"
#include "screens/setup/setup_submode.h"
#include "sound/sound_front.h"

#include <cstdlib>
#include <cstring>

namespace {

// users holds the live records that the pages edit, and savedSide the sides of the last
// cselBuildMatchUsers. presence is -1 for an absent pad. matchSide is a bit set, 1 for side 0 and
// 2 for side 1, and sideMap packs four bits per user.
struct CselResident {
    CselUser users[kCselUsers];
    s8 presence[kCselUsers];
    u8 leader[2];
    s8 savedSide[kCselUsers];
    u8 matchSide;
    u32 sideMap;
    u8 keys[kCselUsers][kCselKeyBytes];
    u8 savedKeys[kCselUsers][kCselSavedKeyBytes];
    s32 twoLevel, twoRole, subModeFlag;
    s32 keysFilled;
    CselWork work;
};

CselResident* gR = nullptr;
int (*gConnected)() = padGetConnectedMask;
int connectedMask() { return gConnected(); }

// The fields set after the clearing are those whose start value isn't zero. User 0 starts with a
// saved side of -1, so cselTrackPad and the mode defaults have a real side to give back; the
// others start at 10, no side.
void initial(CselResident* r) {
    std::memset(r, 0, sizeof *r);
    for (int i = 0; i < kCselUsers; ++i) {
        r->presence[i] = -1;
        r->savedSide[i] = i == 0 ? -1 : 10;
        r->users[i].level = 10;
        r->work.saved[i].level = 10;
    }
    r->leader[0] = 0;
    r->leader[1] = 1;
    r->work.helpPad = -1;
    r->work.confirmKind = -1;
}

CselResident* res() {
    if (!gR) {
        gR = mem::staticRecord<CselResident>();
        initial(gR);
    }
    return gR;
}

int mag(int v) { return v < 0 ? -v : v; }
// Both 0 and 10 count as having no side, with either sign. 11 isn't covered and would pass for a
// chosen side, so cselFixSides has to turn it into 10 first.
bool centre(int v) { return v == 0 || mag(v) == 10; }
bool blockBMode(int m) { return m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE || m == GAME_MODE_CAREER_LEAGUE || m == GAME_MODE_COMPETITION; }
int mode() { return gwbGameMode(); }
bool netSession() { return sysIsNetSession() != 0; }
// Game mode 13 and the training mode let pad 0 alone (or the main user) play.
bool singleUserMode() { return mode() == GAME_MODE_CAREER || mode() == GAME_MODE_TRAINING; }

// Takes an int so that an unsigned record byte is compared before it is narrowed: 200 becomes 10
// and not a negative number.
s8 clampS8(int v, int lo, int hi) { return s8(v < lo ? lo : v > hi ? hi : v); }
// The slot is a byte: the network locks leave squad order bytes (0-31) or 255
// for none in it, of which this screen keeps 0-10; a larger byte reads as 10.
u8 ownSlot(s8 v) { return u8(v) > 10 ? 10 : u8(v); }

// The record may be null; cselSettingsFromController then leaves the user as it was.
void fromController(CselUser& u, int n) { cselSettingsFromController(&u, dbUserDataControllerRecord(u32(n))); }

void connected(u32 mask, bool* out) {
    for (int p = 0; p < kCselUsers; ++p) out[p] = (mask & cselPadBit(p)) != 0;
}

bool padConnected(int pad) {
    return pad >= 0 && pad < kCselUsers && (u32(connectedMask()) & cselPadBit(pad)) != 0;
}

}  // namespace

// A controller record from the card: byte 0 level, 1 levelFlag, 2 mode, 3 slot.
void cselSettingsFromController(CselUser* u, const u8* c) {
    if (!u || !c) return;
    u->level = clampS8(c[0], 0, 10);
    u->levelFlag = c[1] ? 1 : 0;
    // Only 0 and 2 are valid modes here, so any other byte falls back to 0. cselCycleMode keeps
    // the same rule by stepping over 1.
    u->mode = c[2] == 2 ? 2 : 0;
    u->slot = clampS8(c[3], 0, 10);
}

CselUser* cselUsers() { return res()->users; }
CselUser* cselUser(int n) { return n >= 0 && n < kCselUsers ? &res()->users[n] : nullptr; }
CselWork* cselWork() { return &res()->work; }
// Resets the record in place, so pointers handed out earlier stay valid but now show the start
// values. The connection source lies outside the record and is kept.
void cselForget() { initial(res()); }
// Null puts the real pad mask back.
void cselSetConnectedSource(int (*source)()) { gConnected = source ? source : padGetConnectedMask; }
u32 cselConnectedMask() { return u32(connectedMask()); }

s8 cselPresence(int pad) { return pad >= 0 && pad < kCselUsers ? res()->presence[pad] : -1; }
void cselSetPresence(int pad, s8 v) {
    if (pad >= 0 && pad < kCselUsers) res()->presence[pad] = v;
}
s8 cselSavedSide(int pad) { return pad >= 0 && pad < kCselUsers ? res()->savedSide[pad] : 10; }
u8 cselLeader(int side) { return side == 0 || side == 1 ? res()->leader[side] : 0; }
u8 cselMatchSide() { return res()->matchSide; }
u32 cselSideMap() { return res()->sideMap; }

// The bits don't follow pad order: pad 1 is 16, while pads 2, 3 and 4 are 2, 4 and 8. A mask of 17
// therefore means pads 0 and 1. Test a pad through this function and not by shifting 1 by its
// number.
u32 cselPadBit(int pad) {
    static constexpr u32 kBits[8] = {1, 16, 2, 4, 8, 32, 64, 128};
    return pad >= 0 && pad < 8 ? kBits[pad] : 0;
}

// --- records -------------------------------------------------------------

void cselFillFromSaved(CselUser* r) {
    // Restores settings and names only; side and page stay as the caller set them. The values are
    // bounded again here because cselSavedUser hands out the saved records for writing.
    CselWork* w = cselWork();
    for (int i = 0; i < kCselUsers; ++i) {
        r[i].level = clampS8(w->saved[i].level, 0, 10);
        r[i].levelFlag = w->saved[i].levelFlag ? 1 : 0;
        r[i].mode = w->saved[i].mode == 2 ? 2 : 0;
        r[i].slot = clampS8(w->saved[i].slot, 0, 10);
        std::memcpy(r[i].name, w->saved[i].name, sizeof r[i].name);
        r[i].name[45] = 0;
    }
}

void cselInit() {
    CselResident* R = res();
    R->presence[0] = R->presence[1] = 1;
    for (CselUser& u : R->users) u.side = 0;
    R->users[0].side = -1;
    R->users[1].side = 1;
    cselFillFromSaved(R->users);
    cselApply(R->users);
    // Set after cselApply, which in flow modes 4 and 9 works out the leaders from the match's
    // users and would overwrite these.
    R->leader[0] = 0;
    R->leader[1] = 1;
}

// Takes only level and mode from the controller records. levelFlag and slot keep their present
// values, and cselApply then stores all four.
void cselInitFromUsers(int users) {
    CselResident* R = res();
    R->presence[0] = 1;
    if (users >= 2) R->presence[1] = 1;
    for (int i = 0; i < kCselUsers; ++i) {
        const u8* c = dbUserDataControllerRecord(u32(i));
        if (c) {
            R->users[i].level = clampS8(c[0], 0, 10);
            R->users[i].mode = c[2] == 2 ? 2 : 0;
        }
        R->users[i].side = 0;
    }
    R->users[0].side = -1;
    if (users >= 2) R->users[1].side = 1;
    cselApply(R->users);
    R->leader[0] = 0;
    // With a single user both sides are led by user 0.
    R->leader[1] = users >= 2 ? 1 : 0;
}

// Picks the store by game mode: career stores nothing, cup and league write the first two users
// into the team slots in use, and the other modes write the controller records.
void cselStoreUserSettings(CselUser* r) {
    const int m = mode();
    if (m == GAME_MODE_CAREER) return;
    if (m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE) {
        for (int i = 0; i < 2; ++i) {
            if (!lpoTeamSlotUsed(u32(i))) continue;
            u8 rec[4] = {u8(r[i].level), u8(r[i].levelFlag), u8(r[i].mode), u8(r[i].slot)};
            lpoTeamRecordSet(u32(i), rec);
        }
        return;
    }
    CselWork* w = cselWork();
    bool restored = false;
    // One restore flag redirects all users to the saved copy, so no controller record is changed
    // while any flag is set. The mode isn't copied in that case.
    for (int i = 0; i < kCselUsers; ++i) restored = restored || w->restore[i];
    for (int i = 0; i < kCselUsers; ++i) {
        if (restored) {
            w->saved[i].level = r[i].level;
            w->saved[i].levelFlag = r[i].levelFlag;
            w->saved[i].slot = r[i].slot;
        } else if (u8* c = dbUserDataControllerRecord(u32(i))) {
            c[0] = u8(r[i].level);
            c[1] = u8(r[i].levelFlag);
            c[2] = u8(r[i].mode);
            c[3] = u8(r[i].slot);
        }
    }
}

// Two active users of one side may not keep one slot: the later takes the
// highest free slot of its side.
namespace {
// Users without a side and users at 3 or -3 hold no slot, so they never block one.
bool slotTaken(const CselUser* r, int self, int side, int slot) {
    for (int j = 0; j < kCselUsers; ++j)
        if (j != self && r[j].side != 0 && !centre(r[j].side) && mag(r[j].side) != 3 && (r[j].side < 0) == (side < 0) &&
            r[j].slot == slot)
            return true;
    return false;
}
// Looks for a clash only with lower user numbers, so the lower number keeps its slot. If users 0
// and 1 share a side and slot 10, user 1 moves to 9. There are eleven slots for at most eight
// users, so a free one always turns up.
void freeSlot(CselUser* r, int i) {
    if (centre(r[i].side) || mag(r[i].side) == 3) return;
    r[i].slot = s8(ownSlot(r[i].slot));
    for (int j = 0; j < i; ++j) {
        if (centre(r[j].side) || mag(r[j].side) == 3 || (r[j].side < 0) != (r[i].side < 0) || r[j].slot != r[i].slot)
            continue;
        for (int s = 10; s >= 0; --s)
            if (!slotTaken(r, i, r[i].side, s)) {
                r[i].slot = s8(s);
                break;
            }
        return;
    }
}
}  // namespace

void cselBuildMatchUsers(CselUser* r) {
    CselResident* R = res();
    if (!netSession()) {
        // Bit 1 means someone is on side 0 and bit 2 someone on side 1, so 3 means both. A network
        // session skips this and keeps the value it has.
        u8 ms = 0;
        for (int i = 0; i < kCselUsers; ++i) {
            if (centre(r[i].side)) continue;
            ms |= r[i].side < 0 ? 1 : 2;
        }
        R->matchSide = ms;
    }
    // The first pass also bounds each slot, which can create a clash the pass has already gone by.
    // With slots 20 and 10 for users 0 and 1 on one side, user 1 sees no clash, then user 0
    // becomes 10; the second pass moves user 1 to 9.
    for (int i = kCselUsers - 1; i >= 0; --i) freeSlot(r, i);
    for (int i = 0; i < kCselUsers; ++i) freeSlot(r, i);
    UserChoice e[kMatchUsers] = {};
    for (int i = 0; i < kCselUsers; ++i) {
        e[i].choice = r[i].side;
        e[i].switchMode = u8(clampS8(r[i].level, 0, 10));
        e[i].setupA = u8(r[i].levelFlag);
        e[i].setupB = u8(r[i].mode);
        // Bounded once more because freeSlot skips users without a side and those at 3 or -3,
        // whose slot may still hold a larger byte.
        e[i].chosenSlot = ownSlot(r[i].slot);
    }
    // The match side's records, its leaders (the first user of a side with a
    // level) and the teammates' chain are the match's own.
    mchApplyUserChoices(e);
    CselWork* w = cselWork();
    s8* pads = mstPadSideTable();
    for (int i = 0; i < kCselUsers; ++i) {
        std::memcpy(w->names[i], r[i].name, sizeof w->names[i]);
        w->names[i][45] = 0;
        // cselTrackPad gives this side back when the pad is connected again.
        R->savedSide[i] = r[i].side;
        // The table keeps the team only: -1, -2 and -3 all become -1.
        pads[i] = centre(r[i].side) ? 0 : r[i].side < 0 ? -1 : 1;
        // The caller may pass its own array; the live records then take over its content,
        // including the slots changed above.
        if (&r[i] != &R->users[i]) R->users[i] = r[i];
    }
}

// The match users are built first because that step can change slots, and the settings stored next
// must be the changed ones.
void cselApply(CselUser* r) {
    cselBuildMatchUsers(r);
    cselStoreUserSettings(r);
    u32 map = 0;
    // Four bits per user with the sign dropped: sides -1, 2 and 10 for users 0 to 2, and 0 for the
    // rest, give 0xa21.
    for (int i = 0; i < kCselUsers; ++i) map |= u32(mag(r[i].side) & 15) << (4 * i);
    const int m = mode();
    // Cup and league count only when lpoUserSlotOwnRecord answers 1. Where the condition fails,
    // sideMap keeps its earlier value.
    if ((blockBMode(m) && ((m != GAME_MODE_CUP && m != GAME_MODE_LEAGUE) || lpoUserSlotOwnRecord() == 1)) ||
        m == GAME_MODE_CAREER || (m == GAME_MODE_TRAINING && mstSubModeGet() == 1))
        res()->sideMap = map;
    const s32 top = flowGetMode(0);
    // Reads the match's user block, so it has to follow cselBuildMatchUsers.
    if (top == 4 || top == 9) cselSideLeaders();
}

// Loads settings as well as names. Cup and league take users 0 and 1 from the team records, career
// leaves the settings alone, and other modes use the saved copy for a user whose restore flag is
// set and the controller record otherwise.
void cselFillNames(CselUser* r) {
    const int m = mode();
    char nick[46] = {};
    dbUserNameText(nick);
    nick[45] = 0;
    CselWork* w = cselWork();
    for (int i = 0; i < kCselUsers; ++i) {
        if (m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE) {
            std::memcpy(r[i].name, w->names[i], sizeof r[i].name);
            if (i < 2)
                if (const u8* t = lpoTeamRecord(u32(i))) {
                    r[i].level = clampS8(t[0], 0, 10);
                    r[i].levelFlag = t[1] ? 1 : 0;
                    r[i].mode = t[2] == 2 ? 2 : 0;
                    r[i].slot = clampS8(t[3], 0, 10);
                }
        } else if (m != GAME_MODE_CAREER) {
            if (w->restore[i]) {
                r[i].level = clampS8(w->saved[i].level, 0, 10);
                r[i].levelFlag = w->saved[i].levelFlag ? 1 : 0;
                r[i].mode = w->saved[i].mode == 2 ? 2 : 0;
                r[i].slot = clampS8(w->saved[i].slot, 0, 10);
            } else {
                fromController(r[i], i);
            }
        }
        // Outside a network session user 0 carries the user name in every mode, replacing a name
        // copied above. The copy takes the whole name array, so nick must not be smaller than it.
        if (i == 0 && !netSession()) std::memcpy(r[i].name, nick, sizeof r[i].name);
        else if (m != GAME_MODE_CUP && m != GAME_MODE_LEAGUE) std::memcpy(r[i].name, w->names[i], sizeof r[i].name);
        r[i].name[45] = 0;
    }
}

// Answers a pad in range even when none is connected, so callers can index with it directly.
int cselMainPad() {
    // A user who paused the match keeps the screens he opens from the pause.
    const MatchRunState& run = gwbGet()->run;
    if (run.pauseState == 1 && padConnected(run.pausePad)) return run.pausePad;
    const int m = mode();
    if (m == GAME_MODE_TRAINING || m == GAME_MODE_CAREER || blockBMode(m)) return 0;
    const u32 mask = u32(connectedMask());
    if (onlIsOnline()) return 0;   // only pad 0 plays online
    // Searches by pad number, not by bit value: mask 18 holds pads 1 and 2, and pad 1 wins
    // although pad 2 has the lower bit.
    for (int p = 0; p < kCselUsers; ++p)
        if (mask & cselPadBit(p)) return p;
    return 0;
}

// Answers a user number, or 255 when the side has nobody; training answers 0 for any side.
u8 cselSideUser(int side) {
    if (mode() == GAME_MODE_TRAINING) return 0;
    if (side != 0 && side != 1) return 255;
    const MatchUserBlock* b = mchUserBlock();
    const u8 sidePad = b->sideOwner[side];
    for (int n = 0; n < kMatchUsers; ++n) {
        // The side's owner is accepted without further tests, but only when the loop reaches it.
        // With owner 3, a connected user 1 of that side whose secondaryMark is 0 is returned
        // first.
        if (n == sidePad) return u8(n);
        const MatchUser& u = b->users[n];
        if (u.side == side && u.userNo != 255 && u.userNo != 8 && padConnected(u.pad) && u.secondaryMark == 0) return u8(n);
    }
    // The second pass drops the secondaryMark condition, so a marked user is better than none.
    for (int n = 0; n < kMatchUsers; ++n) {
        const MatchUser& u = b->users[n];
        if (u.side == side && u.userNo != 255 && u.userNo != 8 && padConnected(u.pad)) return u8(n);
    }
    return 255;
}

// Never stores 255. An empty side 0 falls back to user 0, and an empty side 1 takes the leader of
// side 0, so the order of the two tests matters.
void cselSideLeaders() {
    CselResident* R = res();
    u8 l = cselSideUser(0), r = cselSideUser(1);
    if (l == 255) l = 0;
    if (r == 255) r = l;
    R->leader[0] = l;
    R->leader[1] = r;
}

// --- strategy keys and small accessors -------------------------------------

u8* cselStrategyKeyRecord(int n) {
    if (n < 0 || n >= kCselUsers) n = 0;   // callers outside 0-7 get user 0's
    const int m = mode();
    // User data comes first, except in a cup or league where lpoUserSlotOwnRecord answers 0. There
    // users 0 and 1 try the team's key record before the copy below.
    if ((m != GAME_MODE_CUP && m != GAME_MODE_LEAGUE) || lpoUserSlotOwnRecord())
        if (u8* k = dbUserDataStrategyKeys(u32(n))) return k;
    if (n < 2 && (m == GAME_MODE_CUP || m == GAME_MODE_LEAGUE))
        if (u8* k = lpoTeamKeyRecord(u32(n))) return k;
    // The match copy, which starts from the default keys; never null.
    CselResident* R = res();
    if (!R->keysFilled) {
        for (int u = 0; u < kCselUsers; ++u)
            if (const u8* d = mtdStrategyKeyRecord(u, 1)) std::memcpy(R->keys[u], d, kCselKeyBytes);
        R->keysFilled = 1;
    }
    return R->keys[n];
}

void cselCopyStrategyKeys() {
    for (int n = 0; n < kCselUsers; ++n) {
        const u8* k = cselStrategyKeyRecord(n);
        // The record may already be the resident copy itself, and memcpy must not be given the
        // same memory twice.
        if (k && k != res()->keys[n]) std::memcpy(res()->keys[n], k, kCselKeyBytes);
    }
}

u8* cselSavedKeyRecord(int n) { return n >= 0 && n < kCselUsers ? res()->savedKeys[n] : nullptr; }
void cselSetUserWord(int n, s32 v) {
    if (n >= 0 && n < 8) cselWork()->userWord[n] = v;
}
void cselSavedSettings(u8* out) {
    const CselUser& s = cselWork()->saved[0];
    // In two-level mode a level of 0 is reported as 2, the same replacement that cselDefaults and
    // cselLevelPage make.
    out[0] = u8(s.level == 0 && res()->twoLevel ? 2 : clampS8(s.level, 0, 10));
    out[1] = u8(s.levelFlag);
    out[2] = u8(s.mode);
    out[3] = u8(clampS8(s.slot, 0, 10));
}
void cselRestoreFlagSet(int n, int v) {
    if (n >= 0 && n < kCselUsers) cselWork()->restore[n] = u8(v);
}
int cselRestoreFlag(int n) { return n >= 0 && n < kCselUsers ? cselWork()->restore[n] : 0; }
CselUser* cselSavedUser(int n) { return n >= 0 && n < kCselUsers ? &cselWork()->saved[n] : nullptr; }
void cselTwoLevelSet(int on) { res()->twoLevel = on ? 1 : 0; }
int cselTwoLevel() { return res()->twoLevel; }
void cselTwoRoleSet(int on) { res()->twoRole = on ? 1 : 0; }
int cselTwoRole() { return res()->twoRole; }
void cselSetSubModeFlag(int on) { res()->subModeFlag = on; }
int cselSubModeFlag() { return res()->subModeFlag; }

// --- defaults and pad tracking -------------------------------------------

namespace {

// Acts only when matchSide names exactly one side and the game has no more than one own team or
// slot; otherwise the sides stay as chosen.
void defaultsBlock(CselUser* r, bool career) {
    if (career ? mdaCountTeamsOfKind() > 1 : lpoUserSlotOwnRecord() > 1) return;
    const u8 ms = res()->matchSide;
    if (ms != 1 && ms != 2) return;
    const int sign = ms == 1 ? -1 : 1;
    bool conn[8];
    connected(u32(connectedMask()), conn);
    // Sends users 1 and up off the opposite side: with matchSide 1 the sign is -1, so a user at 2
    // goes to 0 if connected and to 10 if not.
    for (int i = 1; i < kCselUsers; ++i)
        if (r[i].side * sign < 0 && !centre(r[i].side)) r[i].side = s8(conn[i] ? 0 : 10);
    if (r[0].side == sign * 4) r[0].side = s8(sign);
    else if (centre(r[0].side)) r[0].side = res()->savedSide[0];
    // Career has one player: user 0 is put on the match side with fixed settings and everyone else
    // is taken out.
    if (career) {
        r[0].side = s8(2 * sign);
        r[0].level = 0;
        r[0].levelFlag = 0;
        r[0].slot = 10;
        for (int i = 1; i < kCselUsers; ++i) {
            r[i].side = 10;
            r[i].page = 0;
        }
    }
}

// Reduces the sides to what training accepts. Outside sub-mode 2 only user 0 can keep a side, and
// not a positive one. Users who already have no side keep their value, so a 10 for an absent pad
// doesn't turn into 0.
void defaultsMode5(CselUser* r) {
    for (int i = 0; i < kCselUsers; ++i)
        if (mag(r[i].side) == 2) r[i].side = s8(r[i].side < 0 ? -1 : 1);
    if (mstSubModeGet() == 2) {
        for (int i = 0; i < kCselUsers; ++i) {
            if (r[i].side > 0 && !centre(r[i].side)) r[i].side = 0;
            if (r[i].side == -2) r[i].side = -3;
        }
        if (centre(r[0].side)) r[0].side = res()->savedSide[0];
    } else {
        for (int i = 1; i < kCselUsers; ++i) r[i].side = centre(r[i].side) ? r[i].side : 0;
        if (r[0].side > 0 && !centre(r[0].side)) r[0].side = 0;
    }
    for (int i = 0; i < kCselUsers; ++i)
        if (r[i].side == -3) r[i].side = -1;
}

}  // namespace

// Compares the pad's connection with the one seen at the previous call, so the side is dropped or
// given back only when the connection changes.
void cselTrackPad(int pad) {
    if (pad < 0 || pad >= kCselUsers) return;
    CselResident* R = res();
    CselWork* w = &R->work;
    CselUser& u = R->users[pad];
    const bool now = padConnected(pad);
    const bool was = R->presence[pad] != -1;
    if (was && !now && mag(u.side) != 11) {
        // In career and training pad 0 keeps its side while unplugged.
        if (!(singleUserMode() && pad == 0)) u.side = 10;
        u.page = 0;
        w->state[pad] = 0;
        w->dirty |= 0xff;
    } else if (!was && now) {
        const s8 s = R->savedSide[pad];
        // A saved 10 or 11 would leave the returning pad out, so it comes back at 0, or with
        // twoRole at -1 for pad 0 and 1 for pad 1.
        u.side = (s == 10 || mag(s) == 11) ? 0 : s;
        if ((s == 10 || mag(s) == 11) && R->twoRole && pad < 2) u.side = s8(pad == 0 ? -1 : 1);
        if (w->selected == pad) w->selected = w->mainPad;
        w->dirty |= 0xff;
    }
    const int main = cselMainPad();
    // When another pad becomes the main one, both pages start over and the selection follows the
    // new pad.
    if (main != w->mainPad) {
        if (w->mainPad >= 0 && w->mainPad < kCselUsers) R->users[w->mainPad].page = 0;
        R->users[main].page = 0;
        w->mainPad = main;
        w->selected = main;
        for (int p = 0; p < kCselUsers; ++p)
            if (!padConnected(p)) R->users[p].page = 0;
    }
    // Pad 0's menu doesn't rest on item 0 in these modes, even after cselMainStep has set it to 0.
    if (singleUserMode() && pad == 0 && w->state[0] == 0) w->state[0] = 2;
    // Written last, since the test above needs the old value. Only -1 means absent; cselInit
    // stores 1 for a present pad.
    R->presence[pad] = s8(now ? 0 : -1);
}

void cselDefaults() {
    CselResident* R = res();
    CselWork* w = &R->work;
    CselUser* r = R->users;
    w->padMask = u32(connectedMask());
    w->selected = 0;
    // Set before the pads are tracked, so that cselTrackPad doesn't take the first call for a
    // change of main pad.
    w->mainPad = cselMainPad();
    w->helpPad = -1;
    w->hideOnce = 0;
    w->leavePhase = 0;
    w->confirmKind = -1;
    w->singleUserFired = 0;
    bool conn[8];
    connected(w->padMask, conn);
    for (int p = 0; p < kCselUsers; ++p) cselTrackPad(p);
    for (int p = 0; p < kCselUsers; ++p) {
        // The main pad starts on the done row, number 8, which lies after the pads. Other
        // connected pads start on their side page, unless twoRole is set and they have no playing
        // side.
        if (p == w->mainPad) {
            w->state[p] = 6;
            r[p].page = CSEL_DONE;
            w->selected = 8;
        } else if (conn[p]) {
            const bool off = R->twoRole && mag(r[p].side) != 1 && mag(r[p].side) != 2;
            w->state[p] = off ? 0 : 1;
            r[p].page = off ? CSEL_MENU : CSEL_SIDE;
        } else {
            w->state[p] = 0;
            r[p].page = CSEL_MENU;
        }
    }
    const int m = mode();
    if (blockBMode(m)) defaultsBlock(r, false);
    else if (m == GAME_MODE_CAREER) defaultsBlock(r, true);
    else if (m == GAME_MODE_TRAINING) defaultsMode5(r);
    // Follows the mode defaults. In career it loads no settings, so the fixed ones of
    // defaultsBlock remain; elsewhere it loads levels, which is why the two-level correction comes
    // after it.
    cselFillNames(r);
    if (R->twoLevel)
        for (CselUser& u : R->users)
            if (u.level == 0) u.level = 2;
    // This snapshot is what cselSingleUserCheck compares against, so it is taken once the sides
    // are final.
    std::memcpy(w->copy, r, sizeof w->copy);
    cselGuideSet();
    w->dirty = 0xff;
}

// --- pages -----------------------------------------------------------------

void cselFixSides(int moved) {
    CselResident* R = res();
    CselUser* r = R->users;
    for (int sign = -1; sign <= 1; sign += 2) {
        // Each team has one place at 3 or -3, and the user who moved last gives way: if user 0 is
        // at -3 and user 1 steps there too, user 1 goes on to -1.
        int count = 0;
        for (int i = 0; i < kCselUsers; ++i) count += r[i].side == 3 * sign;
        if (count > 1 && moved >= 0 && moved < kCselUsers && r[moved].side == 3 * sign) r[moved].side = s8(sign);
    }
    for (int i = 0; i < kCselUsers; ++i) {
        // 11 and 4 are passing values and end here as 10 and 0. A user whose state is 1 keeps its
        // page, so it can go on pressing on the side page.
        if (mag(r[i].side) == 11) {
            r[i].side = 10;
            if (R->work.state[i] != 1) {
                r[i].page = 0;
                R->work.state[i] = 0;
            }
        } else if (mag(r[i].side) == 4) {
            r[i].side = 0;
            r[i].page = 0;
            R->work.state[i] = 0;
        }
    }
}

// Prev moves towards side 0 and next towards side 1; prev wins if both are set. A press against
// the user's side returns to 0 first, and a press along it cycles 1, 2, 3, 1. From 2, prev gives 0
// and a second prev gives -1. With twoRole either press only swaps 1 and 2 within the side.
void cselSidePage(int pad) {
    if (pad < 0 || pad >= kCselUsers) return;
    CselWork* w = cselWork();
    CselUser& u = cselUsers()[pad];
    const u32 ev = w->event[pad];
    const bool prev = ev & kCselEvPrev, next = ev & kCselEvNext;
    if (!prev && !next) return;
    const int v = u.side;
    int to = v;
    if (res()->twoRole) {
        if (v == -1 || v == -2) to = v == -1 ? -2 : -1;
        else if (v == 1 || v == 2) to = v == 1 ? 2 : 1;
    } else if (prev) {
        if (v >= 1 && v <= 4) to = 0;
        else if (v == 0) to = -1;
        else if (v == -1) to = -2;
        else if (v == -2) to = -3;
        else if (v == -3) to = -1;
        else if (v == 10) to = -11;
        else if (v == 11) to = 10;
    } else {
        if (v <= -1 && v >= -4) to = 0;
        else if (v == 0) to = 1;
        else if (v == 1) to = 2;
        else if (v == 2) to = 3;
        else if (v == 3) to = 1;
        else if (v == 10) to = 11;
        else if (v == -11) to = 10;
    }
    if (!res()->twoRole && onlIsOnline() && onlGetSessionFlag() && pad < 2) {
        // A session's two consoles keep their own side.
        const int sign = pad == 0 ? -1 : 1;
        // Pad 0 must stay within -1 to -3 and pad 1 within 1 to 3, so a step to 0 or across is
        // dropped.
        if (to * sign <= 0 || mag(to) > 3) to = v;
    }
    if (to != v) {
        u.side = s8(to);
        SD_call(kSoundMenuCursor);
        w->dirty |= 4;
    }
    cselFixSides(pad);
}

namespace {
// Items offered to a user on the menu page.
bool itemOffered(const CselUser& u, int item) {
    // The item numbers match kPage in cselMenuPage: 0 side, 2 level, 3 flag, 4 mode. Offline, the
    // flag is withheld at level 0, where cselLevelPage clears it.
    if (onlIsOnline()) return item == 2 || item == 3;
    if (item == 1) return false;
    if (item == 3 && u.level == 0) return false;
    const int m = mag(u.side);
    if (m == 4 || m == 11) return item == 0 || item == 4;
    if (centre(u.side) || m == 3) return item == 0;
    return true;
}
}  // namespace

void cselMenuPage(int pad) {
    if (pad < 0 || pad >= kCselUsers) return;
    CselWork* w = cselWork();
    CselUser& u = cselUsers()[pad];
    const u32 ev = w->event[pad];
    if (ev & (kCselEvPrev | kCselEvNext)) {
        const int step = ev & kCselEvNext ? 1 : -1;
        int item = w->state[pad];
        // Steps over items that aren't offered: at level 0 next goes from 2 past 3 to 4. Five
        // tries cover the whole ring, so a user with one item ends where it began.
        for (int k = 0; k < 5; ++k) {
            item = (item + step + 5) % 5;
            if (itemOffered(u, item)) break;
        }
        if (item != w->state[pad] && itemOffered(u, item)) {
            w->state[pad] = item;
            SD_call(kSoundMenuCursor);
        }
    }
    const u32 dec = w->decision[pad];
    if (dec & kCselDecide) {
        const int item = w->state[pad];
        // Career accepts a decision on the flag item only and ignores the others without a sound.
        if (mode() == GAME_MODE_CAREER && (item == 0 || item == 2 || item == 4)) return;
        if (item == 0 && res()->twoRole) {
            SD_call(kSoundMenuRefused);
            return;
        }
        static constexpr s8 kPage[5] = {CSEL_SIDE, CSEL_SIDE, CSEL_LEVEL, CSEL_FLAG, CSEL_MODE};
        // Item 0 opens the side page even where the cursor can't reach it, as online, because
        // cselMainStep puts the menu on it.
        if (!itemOffered(u, item) && item != 0) return;
        u.page = kPage[item];
        SD_call(kSoundMenuDecide);
        w->dirty |= 4;
    } else if ((dec & kCselCancel) && pad == w->mainPad) {
        u.page = CSEL_DONE;
        w->selected = 8;
        SD_call(kSoundMenuCancel);
        w->dirty |= 4;
    }
}

namespace {
// The level and flag pages are for players (roles 1 and 2) only; null sends others back to the menu.
CselUser* playerOnPage(int pad) {
    if (pad < 0 || pad >= kCselUsers) return nullptr;
    CselUser& u = cselUsers()[pad];
    if (mag(u.side) == 1 || mag(u.side) == 2) return &u;
    u.page = CSEL_MENU;
    return nullptr;
}
}  // namespace

void cselLevelPage(int pad) {
    CselUser* p = playerOnPage(pad);
    if (!p) return;
    CselUser& u = *p;
    CselWork* w = cselWork();
    // The lower bound applies to a press, not to the stored level: with a bound of 2, prev at
    // level 0 gives 2.
    const int lowest = res()->twoLevel ? (flowGetMode(0) == 17 || flowGetMode(0) == 18 ? 1 : 2) : 0;
    const u32 ev = w->event[pad];
    int lv = u.level;
    if (ev & kCselEvNext) lv = lv < 10 ? lv + 1 : 10;
    else if (ev & kCselEvPrev) lv = lv > lowest ? lv - 1 : lowest;
    if (lv != u.level) {
        u.level = s8(lv);
        SD_call(kSoundMenuChange);
        w->dirty |= 4;
    }
    if (u.level == 0) u.levelFlag = 0;
    const u32 dec = w->decision[pad];
    if (dec & (kCselDecide | kCselCancel)) {
        SD_call(dec & kCselDecide ? kSoundMenuDecide : kSoundMenuCancel);
        u.page = CSEL_MENU;
        // A level of 0 that no press has raised must not leave the page in two-level mode.
        if (res()->twoLevel && u.level == 0) u.level = 2;
    }
}

void cselFlagPage(int pad) {
    CselUser* p = playerOnPage(pad);
    if (!p) return;
    CselUser& u = *p;
    CselWork* w = cselWork();
    if (w->event[pad] & (kCselEvPrev | kCselEvNext)) {
        u.levelFlag = u.levelFlag ? 0 : 1;
        SD_call(kSoundMenuChange);
    }
    if (w->decision[pad] & (kCselDecide | kCselCancel)) u.page = CSEL_MENU;
}

// Answers 0 while the page runs, 1 on cancel and 2 on decide. Cancel keeps the mode that was
// chosen.
int cselCycleMode(int pad) {
    if (pad < 0 || pad >= kCselUsers) return 0;
    CselWork* w = cselWork();
    CselUser& u = cselUsers()[pad];
    const u32 ev = w->event[pad];
    if (ev & (kCselEvPrev | kCselEvNext)) {
        const int step = ev & kCselEvNext ? 1 : -1;
        int m = u.mode;
        for (int k = 0; k < 3; ++k) {
            // Offline the choice swaps between 0 and 2. In a network session 0 is skipped as well,
            // so from 2 the three tries come back to 2 and nothing changes.
            m = (m + step + 3) % 3;
            if (m == 1 || (m == 0 && netSession())) continue;
            break;
        }
        if (m != u.mode) {
            u.mode = s8(m);
            SD_call(kSoundMenuChange);
        }
    }
    const u32 dec = w->decision[pad];
    if (dec & kCselCancel) {
        SD_call(kSoundMenuCancel);
        u.page = CSEL_MENU;
        return 1;
    }
    if (dec & kCselDecide) {
        SD_call(kSoundMenuDecide);
        u.page = CSEL_MENU;
        return 2;
    }
    return 0;
}

void cselUserStep(int pad) {
    if (pad < 0 || pad >= kCselUsers) return;
    CselWork* w = cselWork();
    // Tracking comes first so that a pad pulled out since the last step is already off its old
    // page.
    cselTrackPad(pad);
    CselUser& u = cselUsers()[pad];
    const bool main = pad == w->mainPad;
    switch (u.page) {
    case CSEL_MENU:
        cselMenuPage(pad);
        break;
    case CSEL_SIDE:
        cselSidePage(pad);
        // The main user goes back to its menu; the others stay on their side page.
        if (main && (w->decision[pad] & (kCselDecide | kCselCancel))) u.page = CSEL_MENU;
        else if (!main && (w->decision[pad] & kCselDecide) && w->state[pad] == 1) u.page = CSEL_MENU;
        break;
    case CSEL_LEVEL: cselLevelPage(pad); break;
    case CSEL_FLAG: cselFlagPage(pad); break;
    case CSEL_MODE: cselCycleMode(pad); break;
    default: break;
    }
    // Needed here too, since cselSidePage returns early when nothing is pressed.
    cselFixSides(pad);
}

// Answers 2 to go on, 1 to go back, -1 for a decision on the load page and 0 to stay.
int cselMainStep() {
    CselWork* w = cselWork();
    const int mp = w->mainPad;
    CselUser& u = cselUsers()[mp];
    const u32 ev = w->event[mp], dec = w->decision[mp];
    if (u.page == CSEL_MENU || u.page == CSEL_LOAD || u.page == CSEL_DONE) {
        if (ev & (kCselEvSelDown | kCselEvSelUp)) {
            const int step = ev & kCselEvSelDown ? 1 : -1;
            int s = w->selected;
            // Goes round the eight pads and row 8, skipping absent pads. With pads 0 and 3
            // connected, down leads from 0 to 3, then 8, then 0. Row 8 is always accepted, so the
            // search ends.
            for (int k = 0; k < 9; ++k) {
                s = (s + step + 9) % 9;
                if (s == 8 || padConnected(s)) break;
            }
            if (s != w->selected) {
                w->selected = s;
                u.page = s == 8 ? CSEL_DONE : CSEL_MENU;
                if (s != 8) w->state[mp] = 0;
                SD_call(kSoundMenuCursor);
                w->dirty |= 4;
                return 0;
            }
        }
    }
    if (u.page == CSEL_LOAD) {
        if (ev & kCselEvNext) {
            u.page = CSEL_DONE;
            SD_call(kSoundMenuCursor);
        } else if (dec & kCselDecide) {
            SD_call(kSoundMenuDecide);
            return -1;
        } else if (dec & kCselCancel) {
            u.page = CSEL_DONE;
            SD_call(kSoundMenuCancel);
        }
        return 0;
    }
    if (u.page == CSEL_DONE) {
        if (w->helpPad >= 0) return 0;
        if (ev & kCselEvPrev) {
            u.page = CSEL_LOAD;
            SD_call(kSoundMenuCursor);
            return 0;
        }
        if (dec & kCselDecide) {
            SD_call(kSoundMenuDecide);
            return 2;
        }
        if (dec & kCselCancel) {
            SD_call(kSoundMenuCancel);
            return 1;
        }
    }
    return 0;
}

int cselInputStep() {
    CselWork* w = cselWork();
    // The help takes the pads while it is open, and the frame that closes it.
    if (w->helpPad >= 0) {
        if (!mnScrollHelpIsOpen()) w->helpPad = -1;
        return 0;
    }
    w->mainPad = cselMainPad();
    w->padMask = u32(connectedMask());
    // A copy, not a reference, because the page must be compared with its value before
    // cselMainStep.
    const CselUser before = cselUsers()[w->mainPad];
    const int r = cselMainStep();
    // A result ends the frame at once; no user page is stepped and no help opens.
    if (r != 0) return r;
    // A page the main step just changed takes the pad's presses from the next frame.
    const bool mainMoved = before.page != cselUsers()[w->mainPad].page;
    for (int p = 0; p < kCselUsers; ++p) {
        if (mode() == GAME_MODE_CAREER && p != 0) continue;
        if (p == w->mainPad && (mainMoved || cselUsers()[p].page == CSEL_DONE || cselUsers()[p].page == CSEL_LOAD)) {
            // A pad that doesn't step its page is still tracked, so its connection changes aren't
            // missed.
            cselTrackPad(p);
            continue;
        }
        cselUserStep(p);
    }
    // The first pad that asks for its help gets it.
    for (int p = 0; p < kCselUsers; ++p) {
        if (mode() == GAME_MODE_CAREER && p != 0) continue;
        if ((w->decision[p] & kCselHelp) && padConnected(p) && cselHelpShow(p)) break;
    }
    return 0;
}

// Answers 1 when user 0 alone had a side in the snapshot and that no longer holds: user 0 has left
// its side or another user has taken one. User 0 changing from -1 to 2 still gives 0.
int cselSingleUserCheck() {
    const CselWork* w = cselWork();
    const CselUser* r = cselUsers();
    bool onlyZero = !centre(w->copy[0].side);
    for (int i = 1; i < kCselUsers; ++i) onlyZero = onlyZero && centre(w->copy[i].side);
    if (!onlyZero) return 0;
    if (centre(r[0].side)) return 1;
    for (int i = 1; i < kCselUsers; ++i)
        if (!centre(r[i].side)) return 1;
    return 0;
}

// The network set-up's view of the records: it writes squad order bytes
// (0-31) into the slot, which the readers here bound to 0-10.
u8 cselUserSlot(int user) { return user >= 0 && user < kCselUsers ? u8(cselUsers()[user].slot) : 255; }
void cselUserSetSlot(int user, u8 slot) {
    // 255 is kept as -1 and cselUserSlot turns it back into 255, so the mark for no slot survives.
    if (user >= 0 && user < kCselUsers) cselUsers()[user].slot = s8(slot);
}
u8 cselUserLevel(int user) { return user >= 0 && user < kCselUsers ? u8(cselUsers()[user].level) : 0; }
void cselUserSetLevel(int user, u8 level) {
    if (user >= 0 && user < kCselUsers) cselUsers()[user].level = s8(level > 10 ? 10 : level);
}

s8 cselSide(int record) { return record >= 0 && record < kCselUsers ? cselUsers()[record].side : 0; }
// Stores the side unchecked. The rules for 3, 4 and 11 apply at the next cselFixSides, and the
// match sees the change only after cselBuildMatchUsers.
void cselSetSide(int record, s8 side) {
    if (record >= 0 && record < kCselUsers) cselUsers()[record].side = side;
}
