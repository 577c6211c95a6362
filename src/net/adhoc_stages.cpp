/*
 * Runs the ad-hoc set-up as a step machine: each call of mod_adhoc_stage_step does a little work
 * and returns the next step, or the same one while it waits. Host and clients take different steps
 * through cursor lock, alternate lists, auction and pairing, and meet at sync barriers. A console
 * keeps its results in gM and builds its messages in the one am_info buffer, which the host fills,
 * queues and then polls until sent. The club pick keeps its state in gPick and runs before
 * mod_adhoc_reset_members, which empties the tables and sets the own slot.
 */
#include "net/adhoc_stages.h"

#include "console/log.h"
#include "football/database.h"
#include "football/players.h"
#include "football/position_ratings.h"
#include "football/teams.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_langdata.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_teams.h"
#include "net/online.h"
#include "net/party_result.h"
#include "net/session_data.h"
#include "net/session_records.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "overlays/select1/select1_net.h"
#include "runtime/file_loader.h"
#include "runtime/pad.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"
#include "sound/sound_front.h"


#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {
AdhocMemberWork gM;
u32 gRand = 1;
constexpr int kRequiredLine[5] = {-1, 0, 1, 2, 3};

// The member-club exchange of step 11.
struct ClubPick {
    // 0 is idle and 1 is picking. After that, 2 is the host waiting for the clients' clubs, 3 a
    // client waiting for the host's table, 4 the host sending it and 5 the end. The records pick
    // uses only 0, 1 and 2, where 2 means decided.
    int sub = 0;
    u16 club = 0xFFFF;
    // Start of the running wait in milliseconds. It is set again once the pick is decided, so
    // picking and exchanging each have their own limit.
    u32 since = 0;
};
ClubPick gPick;
u16 gLastClub = 0xFFFF;   // this console's last pick in the run
constexpr u32 kPickMs = 30000, kClubWaitMs = 60000;
constexpr u32 kTeamIdHostSize = 26;   // the sender's club, then all eight members'

// Joins two separate id ranges into one run of draw indices: 31 gives 4634, and 32 jumps to 4645.
u16 candidate(int i) { return u16(i < 32 ? 4603 + i : 4645 + (i - 32)); }

// Reads the line from the high four bits of byte 53 of the player's base record. Without a loaded
// base it gives -1, which fits none of the drawn columns, so no player is placed.
int candidateLine(u16 id) {
    u8* base = dbBasePlayers();
    if (!base) return -1;
    return pabRegisteredLine(base[u32(id) * kPlayerRecordSize + 53] >> 4);
}

// Puts the own profile into column 0 of the own alternate row and copies its 124 bytes over that
// player's base record, so lookups by id find the profile. It has to follow the draw, which would
// otherwise find the column already filled.
void ownProfileOverCareerPlayer() {
    if (!sessProfileFlag()) return;
    const int own = gM.ownSlot;
    if (own < 0 || own > 7) return;
    gM.alternate[own][0] = kOwnCareerPlayer;
    if (u8* base = dbBasePlayers()) std::memcpy(base + u32(kOwnCareerPlayer) * kPlayerRecordSize, sessGetProfile(), 124);
}

u8* msg() { return am_info.buffer; }
void put32(int off, u32 v) { std::memcpy(msg() + off, &v, 4); }
// A message starts with its type at byte 0 and its whole size, header included, at byte 4; the
// payload begins at byte 8.
void header(u32 type, u32 size) {
    put32(0, type);
    put32(4, size);
}
// The host signs with -1, a client with its own member index.
void buildSync(s32 sender) {
    header(AMDT_SYNC, 12);
    put32(8, u32(sender));
}
// The layout is sender at 8, phase at 12, the pairing order at 16 and the member clubs at 24,
// which ends at byte 40.
void buildPair(s32 sender, u32 phase) {
    header(AMDT_PAIR, 40);
    put32(8, u32(sender));
    // Only the host sets a phase: 0 opens the pairing screen and 1 ends it.
    if (am_role == 1) put32(12, phase);
    std::memcpy(msg() + 16, gM.pairOrder, 8);
    std::memcpy(msg() + 24, gM.memberTeam, 16);
}
void logCursorLock() {
    logf("adhoc: cursor lock clubs: P1 club %u, P2 club %u", mod_adhoc_cursor_lock_club(kCursorLockP1),
         mod_adhoc_cursor_lock_club(kCursorLockP2));
    logf("adhoc: cursor lock: P1 slot %u, P2 slot %u", cselUserSlot(0), cselUserSlot(1));
}

// P2's record when his side plays another club than the host's.
u8 gLockRecP2[kNetTeamRecord];

// The markers' clubs' records on the host: P1's in block A (the host's own
// side, as the team data steps after it expect), P2's beside it.
void cursorLockRecords() {
    for (int marker : {kCursorLockP1, kCursorLockP2}) {
        // With equal clubs both markers read block A, which the first pass has just filled.
        if (marker == kCursorLockP2 && !mod_adhoc_cursor_lock_two_clubs()) continue;
        const u16 club = mod_adhoc_cursor_lock_club(marker);
        if (!adhocTeamRecordFromClub(mod_adhoc_cursor_lock_record(marker), club))
            logf("adhoc: cursor lock: club %u has no team", club);
    }
}

int clientSend(u32 type) {
    const int r = am_send_data(type);
    return r < 0 ? -1 : 0;
}
}  // namespace

AdhocMemberWork* mod_adhoc_members() { return &gM; }

void mod_adhoc_reset_members() {
    // The member clubs are picked before the stages begin: they stay.
    u16 teams[8];
    // Saved around the clearing of gM, which would otherwise turn each club into 0.
    std::memcpy(teams, gM.memberTeam, sizeof teams);
    gM = {};
    std::memcpy(gM.memberTeam, teams, sizeof teams);
    // Filling with 0xFF makes 16-bit entries 0xFFFF, the mark for empty. Zero would not do, since
    // the draw writes id 0 into column 0 as a real entry.
    std::memset(gM.table176, 0xFF, sizeof gM.table176);
    std::memset(gM.table22, 0xFF, sizeof gM.table22);
    std::memset(gM.table8x22, 0xFF, sizeof gM.table8x22);
    std::memset(gM.table16, 0xFF, sizeof gM.table16);
    std::memset(gM.table128, 0xFF, sizeof gM.table128);
    std::memset(gM.table1408, 0xFF, sizeof gM.table1408);
    std::memset(gM.alternate, 0xFF, sizeof gM.alternate);
    std::memset(gM.auctionWon, 0xFF, sizeof gM.auctionWon);
    gM.word16 = 0xFFFF;
    gM.word1000 = 1000;
    std::memcpy(gM.group, a4p_groupinfo_get(), sizeof gM.group);
    // The sender index of this console's stage messages and its row in the
    // member tables: clients that all sent 0 never met the host's barrier.
    gM.ownSlot = gM.ownChild = s8(am_get_own_index());
}

// Index 0 and below mean the host; 1 to 7 pick the client rows, so 3 reads the address 12 bytes
// into the client list. Larger indices wrap round.
u8* mod_adhoc_member_mac(int i) { return gM.group + (i <= 0 ? kGiHostMac : kGiChildMacs + 6 * ((i - 1) % 7)); }
u8* mod_adhoc_member_name(int i) { return gM.group + kGiNames + 32 * (i & 7); }
u8 mod_adhoc_pair_order(int i) { return gM.pairOrder[i & 7]; }
s8 mod_adhoc_own_slot() { return gM.ownSlot; }
u16* mod_adhoc_own_alternate() { return gM.alternate[gM.ownSlot & 7]; }
u8* mod_adhoc_own_table22() { return gM.table8x22[gM.ownSlot & 7]; }
u16 mod_adhoc_member_team(int i) { return gM.memberTeam[i & 7]; }

void mod_adhoc_member_teams_clear() {
    std::memset(gM.memberTeam, 0xFF, sizeof gM.memberTeam);
    gPick = {};
}

// While picking, the club is the one under the cursor; from the decision on it is the last pick,
// which stays valid after gPick is cleared.
AdhocClubPick mod_adhoc_club_pick() {
    AdhocClubPick p;
    p.picking = gPick.sub == 1;
    p.decided = gPick.sub >= 2;
    p.club = p.decided ? gLastClub : gPick.club;
    return p;
}

// Call it until it returns 1. It keeps returning 1 with the same club until
// mod_adhoc_records_club_end clears the state. That call must come before the member club
// exchange, which shares gPick and would take the leftover 2 for the host's wait.
int mod_adhoc_records_club_step(u16* club) {
    if (gPick.sub == 0) {
        gPick = {};
        gPick.club = gLastClub;
        gPick.since = adhocMsTime();
        gPick.sub = 1;
    }
    if (gPick.sub == 1) {
        const bool late = adhocMsTime() - gPick.since >= kPickMs;
        // The screen is stepped before the limit is looked at, so input in the last call still
        // counts. After 30 seconds the club under the cursor is taken as it is.
        if (!s1oClubPickStep(&gPick.club) && !late) return 0;
        gLastClub = gPick.club;
        gPick.sub = 2;
    }
    if (club) *club = gLastClub;
    return 1;
}

void mod_adhoc_records_club_end() { gPick = {}; }

void adhocLogMemberTeams() {
    char text[64] = {};
    int at = 0;
    const int n = std::min(adhocMatchingGetClientNum() + 1, 8);
    // The longest entry is a space and five digits, so eight need 48 of the 64 bytes.
    for (int i = 0; i < n; ++i) at += std::snprintf(text + at, sizeof text - size_t(at), " %u", gM.memberTeam[i]);
    logf("adhoc: member clubs%s", text);
}

// Host and client share the pick and then part: the host gathers the clubs and sends the whole
// table, while a client sends its club and waits for that table. It returns the set-up menu step
// for as long as it runs and the member check step when done.
int mod_adhoc_member_team_step() {
    const bool host = am_role == 1;
    const int clients = adhocMatchingGetClientNum();
    const s8 own = s8(am_get_own_index());
    switch (gPick.sub) {
    case 0:
        gPick = {};
        gPick.club = gLastClub;
        gPick.since = adhocMsTime();
        // A client's barrier is raised by the host's answer alone.
        if (!host) am_info.sync = 0;
        mod_adhoc_dialog_close();
        gPick.sub = 1;
        [[fallthrough]];
    case 1: {
        const bool late = adhocMsTime() - gPick.since >= kPickMs;
        if (!s1oClubPickStep(&gPick.club) && !late) return MOD_ADHOC_STEP_SETUP_MENU;
        gLastClub = gPick.club;
        logf("adhoc: own club %u decided", gPick.club);
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        gPick.since = adhocMsTime();
        if (host) {
            gM.memberTeam[0] = gPick.club;
            gPick.sub = 2;
            return MOD_ADHOC_STEP_SETUP_MENU;
        }
        header(AMDT_TEAMID, 10);
        std::memcpy(msg() + 8, &gPick.club, 2);
        if (am_send_data(AMDT_TEAMID) < 0) {
            // Back to idle, so that a new attempt begins with a fresh pick and clock.
            gPick.sub = 0;
            return MOD_ADHOC_STEP_ERROR;
        }
        gPick.sub = 3;
        return MOD_ADHOC_STEP_SETUP_MENU;
    }
    case 2: {
        // Every client's club in, counted by the handler's barrier.
        bool all = true;
        // 0xFFFF marks a club that has not arrived, so the table must have been cleared before the
        // exchange or old clubs would pass for new ones.
        for (int i = 1; i <= clients && i < 8; ++i) all = all && gM.memberTeam[i] != 0xFFFF;
        if (!all) break;
        adhoc_sync_check();
        header(AMDT_TEAMID, kTeamIdHostSize);
        std::memcpy(msg() + 8, &gM.memberTeam[0], 2);
        // The host sends its own club twice, alone at byte 8 and again as entry 0 of the table.
        std::memcpy(msg() + 10, gM.memberTeam, 16);
        am_parent_queue_all();
        gPick.sub = 4;
        [[fallthrough]];
    }
    case 4:
        if (am_parent_sendto_all_child(AMDT_TEAMID) != 2) break;
        gPick.sub = 5;
        break;
    case 3:
        if (!adhoc_sync_check()) break;
        gPick.sub = 5;
        break;
    default:
        break;
    }
    if (gPick.sub == 5) {
        gPick.sub = 0;
        // On a client this is the first time its own entry is written here; on the host it repeats
        // entry 0.
        gM.memberTeam[own & 7] = gLastClub;
        mod_adhoc_dialog_close();
        adhocLogMemberTeams();
        return MOD_ADHOC_STEP_MEMBER_CHECK;
    }
    // Reached only in the exchange, as picking returns earlier. An error that is already set is
    // kept, so the time-out does not hide the real cause.
    if (adhocMsTime() - gPick.since >= kClubWaitMs && am_get_error_kind() == 0 && adhocMatchingGetErrorCode() == 0) {
        gPick.sub = 0;
        am_set_error(0, 8, MOD_ADHOC_STEP_SETUP_MENU, nullptr, "mod_adhoc_member_team_step");
    }
    return MOD_ADHOC_STEP_SETUP_MENU;
}

void adhocRandSeed(u32 seed) { gRand = seed ? seed : 1; }
// A linear congruential generator that hands out bits 16 to 30, so results run from 0 to 32767.
// From seed 1 the state becomes 1103527590 and the first result is 16838.
int adhocRand() {
    gRand = gRand * 1103515245u + 12345u;
    return int((gRand >> 16) & 0x7FFF);
}

// 32-bit FNV-1a, used to compare tables between consoles' logs. A size of 0 returns the start
// value without reading the data.
u32 adhocDigest(const void* data, u32 size) {
    const u8* p = static_cast<const u8*>(data);
    u32 h = 2166136261u;
    for (u32 i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

void adhocLogPairOrder(int n) {
    char text[32] = {};
    int at = 0;
    for (int i = 0; i < n && i < 8; ++i) at += std::snprintf(text + at, sizeof text - size_t(at), " %u", gM.pairOrder[i]);
    logf("adhoc: pairing order%s", text);
}

void adhocLogAlternate() { logf("adhoc: alternate table %08x", adhocDigest(gM.alternate, sizeof gM.alternate)); }

// Fills the empty cells of the eight rows by drawing candidates and putting each into the first
// free column that wants its line. Cells already filled are kept, so a new draw needs
// mod_adhoc_reset_members first. A player appears once within a row but may turn up in several
// rows.
void mod_adhoc_alternate_draw() {
    for (auto& row : gM.alternate) {
        bool used[kAltCandidates] = {};
        // A row is full after at most five placements; each draw either
        // fills a column or is dropped, so bound the draws.
        for (int draws = 0; draws < 10000; ++draws) {
            int empty = -1;
            for (int c = 0; c < 5; ++c)
                if (row[c] == 0xFFFF) {
                    empty = c;
                    break;
                }
            if (empty < 0) break;
            int k = adhocRand() % kAltCandidates;
            // Bounds the redraws when nearly every candidate of this row is used; if none is
            // found, the row stays partly empty.
            int guard = 0;
            while (used[k] && guard++ < 1000) k = adhocRand() % kAltCandidates;
            if (used[k]) break;
            const u16 id = candidate(k);
            const int line = candidateLine(id);
            for (int c = 0; c < 5; ++c) {
                if (row[c] != 0xFFFF) continue;
                if (kRequiredLine[c] < 0) {
                    row[c] = 0;
                    break;
                }
                if (kRequiredLine[c] == line) {
                    row[c] = id;
                    used[k] = true;
                    break;
                }
            }
        }
    }
    ownProfileOverCareerPlayer();
}

// Draws an order of the members 0 to n - 1, moving on to the next free number when one is taken.
// With n = 4 and draws 2, 2, 3, the order starts 2, 3, 0, and the last place can only be 1.
// Entries from n on keep their old values.
void mod_adhoc_pair_draw(int n) {
    if (n < 1) n = 1;
    if (n > 8) n = 8;
    bool taken[8] = {};
    for (int i = 0; i < n; ++i) {
        // The search for a free number ends, because at most i of the n numbers are taken here.
        int k = adhocRand() % n;
        while (taken[k]) k = (k + 1) % n;
        taken[k] = true;
        gM.pairOrder[i] = u8(k);
    }
}

bool mod_adhoc_pair_is_permutation(const u8* order, int n) {
    if (n < 1 || n > 8) return false;
    bool seen[8] = {};
    for (int i = 0; i < n; ++i) {
        // The range test comes first, as the value is then used as an index into seen.
        if (order[i] >= n || seen[order[i]]) return false;
        seen[order[i]] = true;
    }
    return true;
}

bool mod_adhoc_cursor_lock_road() { return adhocGameMode() == 16 && mod_adhoc_work()->modeWord == 6u << 16; }

// A club outside the allowed range is replaced by the first one. If that happens to both markers
// their clubs are equal, and they share one record.
u16 mod_adhoc_cursor_lock_club(int marker) {
    const u16 club = partyMemberClub(marker == kCursorLockP2 ? 1 : 0);
    return club >= kSessClubFirst && club <= kSessClubLast ? club : u16(kSessClubFirst);
}

bool mod_adhoc_cursor_lock_two_clubs() {
    return mod_adhoc_cursor_lock_club(kCursorLockP2) != mod_adhoc_cursor_lock_club(kCursorLockP1);
}

// The two markers have separate records only while their clubs differ, so callers must ask again
// after a club changes instead of keeping the pointer.
u8* mod_adhoc_cursor_lock_record(int marker) {
    return marker == kCursorLockP2 && mod_adhoc_cursor_lock_two_clubs() ? gLockRecP2 : adhocTeamRecPeer();
}

const u8* mod_adhoc_cursor_lock_player(int marker, int row) {
    if (row < 0 || row >= kCursorLockRows) return nullptr;
    // The record's 32 player records follow its squad lists at byte 372.
    constexpr int kRecordPlayers = 372;
    // The byte at 10 + row is the squad order entry, naming which of the 32 records stands in that
    // row. A byte of 7 leads to 372 + 7 * kPlayerRecordSize; 32 and above give null.
    const u8* rec = mod_adhoc_cursor_lock_record(marker);
    const u8 slot = rec[10 + row];
    return slot < 32 ? rec + kRecordPlayers + kPlayerRecordSize * slot : nullptr;
}

// Starts the markers on rows 1 and 2. They must never share a row, and mod_adhoc_cursor_lock_step
// keeps it so.
void mod_adhoc_cursor_lock_build() {
    gM.cursorRow = 1;
    gM.p1Row = 1;
    gM.p2Row = 2;
    // 0 means no marker is held, 1 that P1's is held and 2 that P2's is held.
    gM.lockState = 0;
    gM.built = 1;
    cselUserSetLevel(0, 0);
    cselUserSetLevel(1, 0);
}

// Handles one frame of input and returns 2 once the rows are decided, else 0. Running out of time
// decides too, with the rows as last placed, even if a marker is still held.
int mod_adhoc_cursor_lock_step() {
    const u32 p = padGetPressed(0);
    bool decide = mod_adhoc_timer(30000) == 1;
    // The cursor wraps within rows 1 to 10, so row 0 can't be chosen.
    if (p & PAD_UP) gM.cursorRow = gM.cursorRow <= 1 ? 10 : gM.cursorRow - 1;
    if (p & PAD_DOWN) gM.cursorRow = gM.cursorRow >= 10 ? 1 : gM.cursorRow + 1;
    if (p & PAD_CROSS) {
        if (gM.lockState == 0) {
            if (gM.cursorRow == gM.p1Row) gM.lockState = 1;
            else if (gM.cursorRow == gM.p2Row) gM.lockState = 2;
        } else if (gM.lockState == 1) {
            // A held marker can't be put on the other one's row; the press is ignored and the
            // marker stays held. Putting it back on its own row is allowed.
            if (gM.cursorRow != gM.p2Row) {
                gM.p1Row = gM.cursorRow;
                gM.lockState = 0;
            }
        } else if (gM.cursorRow != gM.p1Row) {
            gM.p2Row = gM.cursorRow;
            gM.lockState = 0;
        }
    }
    if (p & PAD_TRIANGLE) {
        if (gM.lockState == 0) decide = true;
        else gM.lockState = 0;
    }
    if (!decide) return 0;
    // The markers hold rows, but what is stored and sent is the squad order byte found in that
    // row.
    const u8 s1 = mod_adhoc_cursor_lock_record(kCursorLockP1)[10 + gM.p1Row];
    const u8 s2 = mod_adhoc_cursor_lock_record(kCursorLockP2)[10 + gM.p2Row];
    // Squad order bytes index the record's 32 player records.
    cselUserSetSlot(0, s1 < 32 ? s1 : 255);
    cselUserSetSlot(1, s2 < 32 ? s2 : 255);
    if (s1 >= 32 || s2 >= 32) logf("adhoc: squad order byte above 31 refused");
    logCursorLock();
    return 2;
}

void mod_adhoc_cursor_lock_free() { gM.built = 0; }

// Sub-steps in cursorStep: 0 waits for the screen data, 1 shows a dialog, 2 steps the list, and
// the rest closes and reports. It must be entered with cursorStep at 0, which step 24 sees to and
// the last sub-step restores.
int mod_adhoc_alternate_main() {
    ModAdhocWork* w = mod_adhoc_work();
    static int first = 1;
    switch (w->cursorStep) {
    case 0:
        mod_adhoc_dialog_update();
        // Makes the hold and shown flags be set once per opening while the data is awaited; it is
        // armed again below for the next opening.
        if (first) {
            w->filterHold = 1;
            w->alternateShown = 1;
            first = 0;
        }
        if (!s1oAlternateReady()) return MOD_ADHOC_STEP_ALTERNATE_MAIN;
        w->filterHold = 0;
        first = 1;
        mod_adhoc_dialog_close();
        mod_adhoc_timer(0);
        s1oAlternateShow(mod_adhoc_own_alternate());
        s1oAlternateStep();
        w->cursorStep = 1;
        return MOD_ADHOC_STEP_ALTERNATE_MAIN;
    case 1:
        if (mod_adhoc_dialog(0x02790016, 0, nullptr) != 0) w->cursorStep = 2;
        else if (mod_adhoc_timer(30000) == 1) {
            mod_adhoc_dialog_close();
            // No answer in time skips the list and goes straight to closing.
            w->cursorStep = 3;
        }
        return MOD_ADHOC_STEP_ALTERNATE_MAIN;
    case 2:
        if (s1oAlternateStep() != 0 || mod_adhoc_timer(30000) == 1) w->cursorStep = 3;
        return MOD_ADHOC_STEP_ALTERNATE_MAIN;
    default:
        s1oAlternateClose();
        w->alternateShown = 0;
        w->cursorStep = 0;
        if (am_role == 1) {
            mod_adhoc_dialog(0x03270085, 0, nullptr);
            // The host goes on to wait for the clients' sync messages, while a client sends its
            // own and goes to 29.
            return 26;
        }
        buildSync(gM.ownChild);
        if (clientSend(AMDT_SYNC) < 0) return MOD_ADHOC_STEP_ERROR;
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        return 29;
    }
}

int mod_adhoc_auction_lot_count() { return std::min(adhocMatchingGetClientNum() + 1, 8) * kAuctionLotsPerRow; }

u16 mod_adhoc_auction_lot(int lot) {
    if (lot < 0 || lot >= mod_adhoc_auction_lot_count()) return 0xFFFF;
    // Lots run through the rows in turn, and the 1 + skips column 0, which never goes to auction.
    // Lot 0 is row 0, column 1.
    const u16 id = gM.alternate[lot / kAuctionLotsPerRow][1 + lot % kAuctionLotsPerRow];
    // Id 0 counts as no player, like an empty cell, so callers need only test for 0xFFFF.
    return id == 0 ? 0xFFFF : id;
}

// Gives each lot to its highest bid. A member has a single bid and so wins one lot at most; a bid
// of 0 wins nothing. Those without a win keep 0xFFFF and price 0.
void mod_adhoc_auction_decide(int members) {
    members = std::clamp(members, 1, 8);
    std::memset(gM.auctionWon, 0xFF, sizeof gM.auctionWon);
    std::memset(gM.auctionPrice, 0, sizeof gM.auctionPrice);
    for (int lot = 0; lot < members * kAuctionLotsPerRow; ++lot) {
        int best = -1;
        for (int i = 0; i < members; ++i) {
            const AuctionBid& b = gM.bids[i];
            if (!b.in || b.lot != lot || b.amount == 0) continue;
            // Only a higher amount replaces the leader, so a tie goes to the lower index: with
            // 300, 500 and 500 from members 0, 1 and 2, member 1 wins.
            if (best < 0 || b.amount > gM.bids[best].amount) best = i;
        }
        if (best < 0) continue;
        gM.auctionWon[best] = mod_adhoc_auction_lot(lot);
        gM.auctionPrice[best] = gM.bids[best].amount;
    }
}

namespace {
// Counted from the opening, the host gives up after 60 + 60 = 120 seconds and a client after 150.
constexpr u32 kAuctionBidMs = 60000, kAuctionAnswerMs = 60000, kAuctionLagMs = 30000;
// A bid is the 8 header bytes and four words; a decision is 16 bytes, then eight winners and eight
// prices of 2 bytes each.
constexpr u32 kAuctionBidSize = 24, kAuctionDecisionSize = 48;

void auctionDrop(const char* why) { logf("adhoc: auction message dropped: %s", why); }

// A wait past its limit is a time-out, unless something else already failed.
bool auctionLate(u32 limit) {
    if (adhocMsTime() - gM.auctionOpened < limit) return false;
    if (am_get_error_kind() == 0 && adhocMatchingGetErrorCode() == 0) am_set_error(0, 8, MOD_ADHOC_STEP_AUCTION_MAIN, nullptr, "mod_adhoc_auction_wait");
    return true;
}
}  // namespace

// Records this console's bid and, on a client, sends it to the host. It returns 0, or -1 without
// an own slot or when sending fails.
int mod_adhoc_auction_bid(int lot, u32 amount) {
    const int own = am_get_own_index();
    if (own < 0 || own > 7) return -1;
    // A lot without a player becomes a pass, -1 with amount 0. The pass is still entered and sent,
    // since the host waits until it has a bid from each member.
    if (mod_adhoc_auction_lot(lot) == 0xFFFF) lot = -1;
    amount = lot < 0 ? 0 : std::min(amount, kAuctionBudget);
    gM.bids[own] = {s8(lot), 1, u16(amount)};
    logf("adhoc: auction bid lot %d player %u amount %u", lot, lot < 0 ? 0u : mod_adhoc_auction_lot(lot), amount);
    if (am_role == 1) return 0;
    header(AMDT_OVL_42, kAuctionBidSize);
    put32(8, u32(own));
    put32(12, 0);
    put32(16, u32(s32(lot)));
    put32(20, amount);
    return clientSend(AMDT_OVL_42);
}

// Returns 1 when this console is finished: on the host once the decision has been sent to all, on
// a client once adhocAuctionMessage has stored it.
int mod_adhoc_auction_wait() {
    const int members = std::min(adhocMatchingGetClientNum() + 1, 8);
    if (am_role != 1) {
        if (gM.auctionDecided) return 1;
        // The host's own wait ends first; its end reaches this console.
        auctionLate(kAuctionBidMs + kAuctionAnswerMs + kAuctionLagMs);
        return 0;
    }
    if (gM.auctionSub == 0) {
        int missing = -1;
        // Runs downwards, so missing ends up as the lowest member without a bid.
        for (int i = members - 1; i >= 0; --i)
            if (!gM.bids[i].in) missing = i;
        if (missing >= 0) {
            if (auctionLate(kAuctionBidMs + kAuctionAnswerMs)) logf("adhoc: auction has no bid from member %d", missing);
            return 0;
        }
        mod_adhoc_auction_decide(members);
        header(AMDT_OVL_42, kAuctionDecisionSize);
        put32(8, u32(-1));
        put32(12, 1);
        std::memcpy(msg() + 16, gM.auctionWon, 16);
        std::memcpy(msg() + 32, gM.auctionPrice, 16);
        am_parent_queue_all();
        // The members leave for the match once they have the decision.
        am_info.adhocmatchingEnd = 1;
        // Keeps later calls from deciding again and rebuilding the message while it is being sent.
        gM.auctionSub = 1;
    }
    return am_parent_sendto_all_child(AMDT_OVL_42) == 2 ? 1 : 0;
}

// Takes in both directions of the auction message: bids on the host and the decision on a client.
// A message that fails a check is logged and changes nothing.
void adhocAuctionMessage(const u8* m) {
    if (!m) return;
    u32 size, phase;
    s32 sender;
    std::memcpy(&size, m + 4, 4);
    if (size < kAuctionBidSize) return auctionDrop("shorter than a bid");
    std::memcpy(&sender, m + 8, 4);
    std::memcpy(&phase, m + 12, 4);
    if (am_role == 1) {
        s32 lot;
        u32 amount;
        std::memcpy(&lot, m + 16, 4);
        std::memcpy(&amount, m + 20, 4);
        if (phase != 0) return auctionDrop("not a bid");
        // Index 0 is the host, whose own bid is stored directly and never comes as a message.
        if (sender < 1 || sender > adhocMatchingGetClientNum()) return auctionDrop("sender outside the members");
        if (lot < -1 || (lot >= 0 && mod_adhoc_auction_lot(lot) == 0xFFFF)) return auctionDrop("no such lot");
        if (amount > kAuctionBudget) return auctionDrop("bid above the budget");
        // A member bids once: a late copy changes nothing.
        if (!gM.bids[sender].in) gM.bids[sender] = {s8(lot), 1, u16(lot < 0 ? 0 : amount)};
        return;
    }
    if (phase != 1 || sender != -1 || size < kAuctionDecisionSize) return auctionDrop("not the host's decision");
    u16 won[8], price[8];
    std::memcpy(won, m + 16, 16);
    std::memcpy(price, m + 32, 16);
    // All eight entries are checked before the first is stored, so a bad one can't leave half a
    // decision behind. 0xFFFF is accepted for members who won nothing.
    for (int i = 0; i < 8; ++i) {
        bool lot = won[i] == 0xFFFF;
        for (int l = 0; l < mod_adhoc_auction_lot_count() && !lot; ++l) lot = mod_adhoc_auction_lot(l) == won[i];
        if (!lot) return auctionDrop("a won player that is no lot");
        if (price[i] > kAuctionBudget) return auctionDrop("a price above the budget");
    }
    // The first decision stands; repeats are ignored.
    if (gM.auctionDecided) return;
    std::memcpy(gM.auctionWon, won, 16);
    std::memcpy(gM.auctionPrice, price, 16);
    gM.auctionDecided = 1;
}

void adhocLogAuction(int members) {
    // The longest entry, a space and two five-digit numbers with a slash, is 12 characters, so
    // eight take 96 of the 128 bytes.
    char text[128] = {};
    int at = 0;
    for (int i = 0; i < std::clamp(members, 1, 8); ++i) {
        if (gM.auctionWon[i] == 0xFFFF) at += std::snprintf(text + at, sizeof text - size_t(at), " -/0");
        else at += std::snprintf(text + at, sizeof text - size_t(at), " %u/%u", gM.auctionWon[i], gM.auctionPrice[i]);
    }
    logf("adhoc: auction decided%s", text);
}

// Puts the won players into the match sides and returns how many found a place. memberSide holds a
// side, 0 or 1, for each member and needs at least members entries; another value leaves that
// member's player out.
int mod_adhoc_auction_join_squads(const s8* memberSide, int members) {
    if (!memberSide || mod_adhoc_legends_kind() != 1 || gM.auctionState != kAuctionDecided) return 0;
    members = std::clamp(members, 0, 8);
    MatchSetup* s = mstSetup();
    int placed = 0;
    for (int side = 0; side < 2; ++side) {
        bool any = false;
        for (int m = 0; m < members; ++m) any = any || (memberSide[m] == side && gM.auctionWon[m] != 0xFFFF);
        // A side that won nothing keeps its club instead of being turned into a user team.
        if (!any) continue;
        const TeamId slot = side ? 372 : 371;
        // The side's club becomes its user team, so the club itself stays as it is.
        if (s->teamId[side] != slot && !dbClubRecordCopyToUserTeam(s->teamId[side], slot)) {
            logf("adhoc: auction: club %u of side %d has no team to take a player", s->teamId[side], side);
            continue;
        }
        s->teamId[side] = slot;
        u8* record = reinterpret_cast<u8*>(dbUserTeamRecord(slot));
        // Passed to every placement of this side, so it must live outside the member loop.
        u32 taken = 0;
        for (int m = 0; m < members; ++m) {
            const u16 won = gM.auctionWon[m];
            if (memberSide[m] != side || won == 0xFFFF) continue;
            const int at = adhocTeamRecordTakePlayer(record, won, &taken);
            if (at < 0) {
                logf("adhoc: auction: player %u finds no place in side %d", won, side);
                continue;
            }
            const UserTeamRecord* t = dbUserTeamRecord(slot);
            logf("adhoc: auction: player %u joins side %d%s (%s)", won, side,
                 adhocTeamRecordStarts(record, at) ? "" : " on the bench",
                 dbPlayerNameTextForTeam(t->squad[at], slot));
            ++placed;
        }
    }
    return placed;
}

// The host's cursor lock runs through 13 to 16 and a client's through 17 to 19. A host send takes
// two steps: one builds and queues the message, the next polls until the result is 2. The shared
// buffer must not be refilled in between.
int mod_adhoc_stage_step(int step) {
    ModAdhocWork* w = mod_adhoc_work();
    const bool host = am_role == 1;
    const bool opt2 = onlGetMatchOption2() != 0;
    const int afterLock = opt2 ? MOD_ADHOC_STEP_TEAMDATA_SYNC : MOD_ADHOC_STEP_GAME_CONNECT;
    const bool alternate = adhocEnvWord(10) == 1;
    switch (step) {
    case 13:
        w->filterHold = 1;
        // The set-up's wait ends here: the lock screen keeps its own time.
        mod_adhoc_timer(0);
        cursorLockRecords();
        return 14;
    case 14:
        // Loads still under way have to finish before the markers are set up.
        if (!fileAllDone()) return 14;
        w->filterHold = 0;
        mod_adhoc_cursor_lock_build();
        return 15;
    case 15:
        if (mod_adhoc_cursor_lock_step() != 2) return 15;
        mod_adhoc_cursor_lock_free();
        header(AMDT_CURSORLOCK, 12);
        msg()[8] = cselUserSlot(0);
        msg()[9] = cselUserSlot(1);
        am_parent_queue_all();
        // With the second match option the team data exchange still follows over this link, so the
        // matching is not ended yet.
        if (!opt2) am_info.adhocmatchingEnd = 1;
        return 16;
    case 16:
        if (am_parent_sendto_all_child(AMDT_CURSORLOCK) != 2) return 16;
        mod_adhoc_timer(0);
        w->gameConnectDelay = 120;
        return afterLock;
    case 17:
        cselUserSetLevel(0, 0);
        cselUserSetLevel(1, 0);
        return 18;
    case 18:
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        mod_adhoc_timer(30000);
        return 19;
    case 19:
        if (!adhoc_sync_check()) return 19;
        mod_adhoc_timer(0);
        mod_adhoc_dialog_close();
        logCursorLock();
        // The set-up ends here for the client too, or the host's leave for
        // the match would reach it as a lost link.
        if (!opt2) am_info.adhocmatchingEnd = 1;
        w->gameConnectDelay = 120;
        return afterLock;
    case 20:
        if (!mod_adhoc_langdata_step(w)) return 20;
        mod_adhoc_dialog_close();
        w->savePending = 1;
        w->cursorStep = 0;
        return mod_adhoc_menu6_state2() ? MOD_ADHOC_STEP_ENV_SETTING : MOD_ADHOC_STEP_LEGENDS_MENU;
    case 21: return s1oLegendsMenuStep();
    case 22:
        if (!am_send_is_complete()) return 22;
        // A client's way, once its message is out: on to the alternate lists, or to 45 to wait for
        // the pairing. Step 23 is the host's counterpart and leads to 39, where the pairing is
        // drawn.
        return alternate ? 24 : 45;
    case 23:
        if (!adhoc_sync_check()) return 23;
        return alternate ? 24 : 39;
    case 24:
        mod_adhoc_dialog_close();
        w->cursorStep = 0;
        if (host) {
            mod_adhoc_alternate_draw();
            adhocLogAlternate();
            // 8 header bytes and 8 rows of 5 two-byte ids make 88. This message has no sender
            // word; the table follows the header at once.
            header(AMDT_ALTERNATE, 88);
            std::memcpy(msg() + 8, gM.alternate, 80);
            mod_adhoc_dialog(0x03270085, 0, nullptr);
            am_parent_queue_all();
            return 25;
        }
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        return 28;
    case 25:
        if (am_parent_sendto_all_child(AMDT_ALTERNATE) != 2) return 25;
        mod_adhoc_timer(0);
        w->alternateShown = 0;
        return 31;
    case 26:
        if (!adhoc_sync_check()) return 26;
        // Sent only after the barrier is met, so this answer releases the clients, which wait at
        // step 30, when all have reported.
        buildSync(-1);
        am_parent_queue_all();
        return 27;
    case 27: return am_parent_sendto_all_child(AMDT_SYNC) == 2 ? 32 : 27;
    case 28:
        if (!adhoc_sync_check()) return 28;
        mod_adhoc_timer(0);
        return 31;
    case 29: return am_send_is_complete() ? 30 : 29;
    case 30: return adhoc_sync_check() ? 32 : 30;
    case 31: return mod_adhoc_alternate_main();
    case 32:
        mod_adhoc_timer(0);
        mod_adhoc_dialog_close();
        mod_adhoc_dialog(0x00C80103, 6, nullptr);
        return 33;
    case 33:
        if (mod_adhoc_timer(45000) == 1 || (padGetPressed(0) & PAD_CROSS)) {
            SD_call(kSoundMenuDecide);
            mod_adhoc_dialog_close();
            mod_adhoc_dialog(0x00C80108, 6, nullptr);
            return 34;
        }
        return 33;
    case 34:
        // Any of three things ends this wait: the countdown is over, 45 seconds have passed or
        // Cross is pressed.
        if (nloCountdownActive() && mod_adhoc_timer(45000) != 1 && !(padGetPressed(0) & PAD_CROSS)) return 34;
        SD_call(kSoundMenuDecide);
        mod_adhoc_dialog_close();
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        if (host) {
            buildSync(-1);
            am_parent_queue_all();
            return 35;
        }
        // Unlike at the alternate lists, neither side waits for the other before sending; both
        // send first and then meet at the barrier in 37.
        buildSync(gM.ownChild);
        return clientSend(AMDT_SYNC) < 0 ? MOD_ADHOC_STEP_ERROR : 36;
    case 35: return am_parent_sendto_all_child(AMDT_SYNC) == 2 ? 37 : 35;
    case 36: return am_send_is_complete() ? 37 : 36;
    case 37: return adhoc_sync_check() ? 38 : 37;
    case 38: {
        const int next = s1oAuctionStep();
        // Remembers where to come back to if the player decides not to quit.
        if (next == MOD_ADHOC_STEP_QUIT_CONFIRM) w->returnStep = 38;
        if (next == MOD_ADHOC_STEP_GAME_CONNECT) {
            am_info.adhocmatchingEnd = 1;
            w->gameConnectDelay = 120;
        }
        return next;
    }
    case 39: {
        mod_adhoc_timer(0);
        mod_adhoc_dialog_close();
        const int n = adhocMatchingGetClientNum() + 1;
        // Only the host draws the order. Clients get it with the phase 0 message, so all consoles
        // show the same pairing.
        mod_adhoc_pair_draw(n);
        adhocLogPairOrder(n);
        buildPair(-1, 0);
        am_parent_queue_all();
        mod_adhoc_dialog(0x01FA0002, 0, nullptr);
        return 40;
    }
    case 40: return am_parent_sendto_all_child(AMDT_PAIR) == 2 ? 41 : 40;
    case 41:
    case 46:
        if (!s1oPairOpen(adhocMatchingGetClientNum() + 1)) return step;
        w->pairShown = 1;
        mod_adhoc_dialog_close();
        // The host's timer was already cleared in step 39; a client's is cleared here, before the
        // 30 seconds of the next step.
        if (step == 46) mod_adhoc_timer(0);
        // The host goes from 41 to 42, a client from 46 to 47.
        return step + 1;
    case 42:
    case 47:
        // The time is tested first, so the screen is not stepped again once the 30 seconds are
        // over.
        if (mod_adhoc_timer(30000) != 1 &&
            !s1oPairStep(gM.memberTeam, gM.pairOrder, adhocMatchingGetClientNum() + 1, gM.ownSlot))
            return step;
        mod_adhoc_timer(0);
        mod_adhoc_dialog_close();
        mod_adhoc_dialog(0x03270085, 0, nullptr);
        if (step == 42) return 43;
        // Tells the host that this console is done with the pairing screen; the host waits for
        // these reports in 43.
        buildPair(gM.ownChild, 0);
        return clientSend(AMDT_PAIR) < 0 ? MOD_ADHOC_STEP_ERROR : 48;
    case 43:
        if (!adhoc_sync_check()) return 43;
        s1oPairClose();
        w->pairShown = 0;
        // Phase 1 tells the clients to leave for the match. It goes out only after the barrier,
        // when they have all reported.
        buildPair(-1, 1);
        am_parent_queue_all();
        am_info.adhocmatchingEnd = 1;
        return 44;
    case 44:
        if (am_parent_sendto_all_child(AMDT_PAIR) != 2) return 44;
        mod_adhoc_dialog_close();
        w->gameConnectDelay = 120;
        mod_adhoc_timer(0);
        return MOD_ADHOC_STEP_GAME_CONNECT;
    case 45: return adhoc_sync_check() ? 46 : 45;
    case 48:
        if (!am_send_is_complete()) return 48;
        s1oPairClose();
        w->pairShown = 0;
        return 49;
    case 49:
        // The client ends its matching only after the host's last message has come, as it still
        // needs the link to receive it.
        if (!adhoc_sync_check()) return 49;
        w->gameConnectDelay = 120;
        am_info.adhocmatchingEnd = 1;
        mod_adhoc_dialog_close();
        return MOD_ADHOC_STEP_GAME_CONNECT;
    default: return step;
    }
}
