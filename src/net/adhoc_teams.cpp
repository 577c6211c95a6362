/*
 * Runs team steps 50 to 66 of the ad hoc flow as a polled state machine: one call does a little
 * work and returns the next step, or the same step to be called again. Two team blocks, a header
 * and a record each, travel through the bulk channel: the host's side's goes in the first half of
 * one buffer and the other side's in the second. Blocks are built from a club, checked on arrival,
 * put in side order and copied into user teams 371 (left) and 372 (right). Profiles and the
 * extra-stage bank follow by the same bulk helpers, which keep their progress in sub-step counters
 * that must be back at 0 before the next transfer.
 */
#include "net/adhoc_teams.h"

#include "console/log.h"
#include "football/database.h"
#include "football/players.h"
#include "football/position_ratings.h"
#include "football/teams.h"
#include "net/adhoc_dialog.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/online.h"
#include "net/session_data.h"
#include "net/session_records.h"
#include "overlays/select1/select1_net.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// The first block is the one this console fills or sends, the second the other side's. After step
// 54 the first always belongs to this console's own side.
u8 gBlocks[2 * kNetTeamBlock];
u8 gHeader[kNetTeamHeader];
u8 gProfiles[kProfileTable];
// One counter serves several steps: the receive counter is shared by 52, 53, 54, 58 and 63, the
// profile send counter by 56, 59, 62 and 65. That works because a finished transfer leaves its
// counter at 0.
s32 gTeamSendSub = 0, gTeamRecvSub = 0, gProfileSendSub = 0, gProfileDelay = 5;
s32 gGatherMask = 0;
// 0 while the host still receives the other side's block, 1 once it sends both, so step 53 does
// not go back to receiving between calls.
int gHostPhase = 0;  // set at the gather's start: bits 1..client count
bool gClubPicked = false;   // the records road's own pick is done
int gLimitStep = -1;        // the team step being timed, -1 none
u32 gLimitStart = 0;
constexpr u32 kTeamWaitMs = 60000;
constexpr int kSourcePlayers = 4340, kSquadList = 4404, kTeamIdOff = 368;
constexpr u16 kNetSquadFirst = 0x7060, kNetSquadLast = 0x709F;   // 371's and 372's squad ids

u16 rd16(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}

u16 recTeam(const u8* r) { return rd16(r + kTeamIdOff); }

// The club this console plays: its own side's club of the set-up, or the
// team grid's club for that side when the set-up names none.
u16 ownClub(int side) {
    const TeamId t = dbBaseTeamId(mstSetup()->teamId[side]);
    return t >= kSessClubFirst && t <= kSessClubLast ? u16(t) : u16(kSessClubFirst + side);
}

// Fills the first block's record whatever the side. With no team for the club it logs and leaves
// the old record bytes in place.
void fillOwnRecord() {
    const int side = am_own_side_left() ? 0 : 1;
    const u16 club = ownClub(side);
    if (!adhocTeamRecordFromClub(adhocTeamRecPeer(), club)) {
        logf("adhoc: team block: club %u has no team", club);
        return;
    }
    logf("adhoc: team block built: side %d club %u", side, club);
}

// A refused block is logged; the receive starts again and the connection
// time-out ends the wait when no sound block comes.
bool receivedSound(const u8* record, const char* which) {
    if (const char* why = adhocTeamRecordFault(record)) {
        logf("adhoc: team block refused: %s", why);
        return false;
    }
    logf("adhoc: team block received: %s club %u", which, recTeam(record));
    return true;
}

// Covers the first block alone; the second block's header arrives with the block received into it.
void refreshHeader() { std::memcpy(gBlocks, gHeader, kNetTeamHeader); }

// Records are built through slot 371 and carry its squad ids, so one bound for 372 gets the upper
// half of the range: entry 5 becomes 0x7085. Both lists get the same id at the same index, and a 0
// stays 0 because it marks an empty entry.
void renumber372(u8* r) {
    for (int list : {kSourcePlayers, kSquadList})
        for (int i = 0; i < 32; ++i) {
            u16 v;
            std::memcpy(&v, r + list + 2 * i, 2);
            if (v) {
                v = u16(0x7080 + i);
                std::memcpy(r + list + 2 * i, &v, 2);
            }
        }
}

// Copies the club into the slot first, so that what lies outside the record is set up too, then
// lays the record over it. False when the slot has no record.
bool buildOne(u8* r, TeamId slot) {
    UserTeamRecord* t = dbUserTeamRecordAlias(slot);
    if (!t) return false;
    const u16 id = recTeam(r);
    if (id != 0xFFFF && dbTeamRecord(id)) dbClubRecordCopyToUserTeam(id, slot);
    if (slot == 372) renumber372(r);
    // The sender's address means nothing here, so the slot's own data block address goes into the
    // record's first four bytes before the copy. The buffer then holds a local address, which
    // adhocTeamRecordForWire must clear before the block is sent.
    const u32 block = t->dataBlock.addr;
    std::memcpy(r, &block, 4);
    std::memcpy(t, r, kNetTeamRecord);
    return true;
}

}  // namespace

u8* adhocTeamBlocks() { return gBlocks; }
u8* adhocTeamRecPeer() { return gBlocks + kNetTeamHeader; }
u8* adhocTeamRecOwn() { return gBlocks + kNetTeamBlock + kNetTeamHeader; }
u8* adhocSetupTeamHeader() { return gHeader; }
u8* adhocProfileTable() { return gProfiles; }

// Null for a sound record, otherwise the reason. Formatted reasons share one static buffer, so use
// the text before the next call.
const char* adhocTeamRecordFault(const u8* record) {
    static char why[48];
    const u16 team = recTeam(record);
    if (team < kSessClubFirst || team > kSessClubLast) {
        std::snprintf(why, sizeof why, "unknown team id %u", team);
        return why;
    }
    // These bytes index the 32 squad entries, so 0 to 31 are valid and 0xFF stands for no player.
    for (int k = 0; k < 32; ++k)
        if (record[10 + k] > 31 && record[10 + k] != 0xFF) return "squad order byte above 31";
    for (int i = 0; i < 32; ++i) {
        // A source id must be a base player's (0 passes); a squad id must be 0 or inside the two
        // user teams' range.
        const u16 source = rd16(record + kSourcePlayers + 2 * i), squad = rd16(record + kSquadList + 2 * i);
        if (source >= kBasePlayers || (squad && (squad < kNetSquadFirst || squad > kNetSquadLast))) {
            std::snprintf(why, sizeof why, "unknown player id %u", source >= kBasePlayers ? source : squad);
            return why;
        }
    }
    return nullptr;
}

bool adhocTeamRecordSane(const u8* record) { return adhocTeamRecordFault(record) == nullptr; }

void adhocTeamRecordForWire(u8* record) { std::memset(record, 0, 4); }

// Uses user team 371 as its work area, so it must run before the match teams are built: a later
// call would overwrite the left side's team.
bool adhocTeamRecordFromClub(u8* record, u16 club) {
    const UserTeamRecord* t = dbUserTeamRecordAlias(371);
    if (!t || !dbClubRecordCopyToUserTeam(club, 371)) return false;
    std::memcpy(record, t, kNetTeamRecord);
    adhocTeamRecordForWire(record);
    return true;
}

namespace {
constexpr int kPlayersAt = 372, kSquadOrderAt = 10, kStarters = kTeamRecordStarters, kMatchSquad = 18;

const u8* recordPlayer(const u8* record, int i) { return record + kPlayersAt + kPlayerRecordSize * i; }
int playerLine(const u8* player) { return pabRegisteredLine(player[53] >> 4); }
// The sum of the six summary values; it serves to rank players of one line against each other.
f32 playerStrength(const u8* player) {
    f32 sum = 0;
    for (int n = 0; n < 6; ++n) sum += pabSummaryValue(player + 52, n);
    return sum;
}
}  // namespace

bool adhocTeamRecordStarts(const u8* record, int slot) {
    for (int k = 0; k < kStarters; ++k)
        if (record[kSquadOrderAt + k] == slot) return true;
    return false;
}

// Puts the player in the slot of the weakest man of his line and returns that slot, 0 to 31.
// Returns -1 and changes nothing when the player is unknown or already in the record, or when no
// slot fits. The bits in taken keep an earlier joiner from being replaced: after one lands in slot
// 4, bit 0x10 is set and the next of his line goes elsewhere.
int adhocTeamRecordTakePlayer(u8* record, u16 player, u32* taken) {
    const PlayerRecord* in = dbPlayerRecord(player, 0);
    if (!record || !in || player == 0) return -1;
    const u8* joining = reinterpret_cast<const u8*>(in);
    for (int i = 0; i < 32; ++i)
        if (rd16(record + kSourcePlayers + 2 * i) == player) return -1;
    // The eleven first; when his line there is taken, the match squad's bench.
    int weakest = -1;
    // The bench range, order places from kStarters up to 18, is searched only when the starters
    // gave no candidate, so a stronger starter goes before a weaker substitute.
    for (const auto& [from, to] : {std::pair{0, kStarters}, std::pair{kStarters, kMatchSquad}}) {
        f32 least = 0;
        for (int k = from; k < to; ++k) {
            const int i = record[kSquadOrderAt + k];
            if (i > 31 || (taken && (*taken >> i & 1)) || !rd16(record + kSquadList + 2 * i)) continue;
            const u8* p = recordPlayer(record, i);
            if (playerLine(p) != playerLine(joining)) continue;
            const f32 strength = playerStrength(p);
            // The strict comparison keeps the earlier man in squad order on a tie.
            if (weakest < 0 || strength < least) weakest = i, least = strength;
        }
        if (weakest >= 0) break;
    }
    if (weakest < 0) return -1;
    std::memmove(record + kPlayersAt + kPlayerRecordSize * weakest, joining, kPlayerRecordSize);
    // The source id changes with the player data, while the squad id stays, so the team's lists
    // still point at the same slot.
    std::memcpy(record + kSourcePlayers + 2 * weakest, &player, 2);
    if (taken) *taken |= 1u << weakest;
    return weakest;
}

// Call it once a frame with the same arguments until it returns 1. It returns -1 after a failed
// send with the counter back at 0; the callers here test for 1 alone, so their next call starts
// the send again.
int mod_adhoc_bulk_send(s32* sub, const void* data, int size) {
    switch (*sub) {
    case 0:
        // Spaces out the starts of sends: with the budget at 30, 29 calls return 0 and the 30th
        // opens the channel.
        if (--*mod_adhoc_pacing_budget() > 0) return 0;
        *mod_adhoc_pacing_budget() = 30;
        am_bulk_open();
        *sub = 1;
        return 0;
    case 1: {
        // An idle channel means nothing has been started yet, so this call begins the send and
        // later ones advance it.
        if (am_bulk_is_done() != 0) {
            am_bulk_send_begin(data, size, -1);
            return 0;
        }
        const int r = am_bulk_send_step();
        if (r == 3) *sub = 2;
        if (r == 2) {
            am_bulk_close();
            *sub = 0;
            return -1;
        }
        return 0;
    }
    default:
        am_bulk_close();
        *sub = 0;
        return 1;
    }
}

// The low four bits of the counter are the state and the bits above hold the slot: slot 3 gives
// 0x32, read back as state 2 and slot 3. The data is taken one call before 1 is returned, so the
// buffer must persist between calls.
int mod_adhoc_bulk_recv(s32* sub, void* buffer, int size) {
    switch (*sub & 0xF) {
    case 0:
        am_set_data_type(AMDT_BULK);
        am_bulk_open();
        *sub = 1;
        return 0;
    case 1: {
        // The slot found here is the one taken next frame, at this size only.
        const int slot = am_bulk_find_size(size);
        if (slot >= 0) *sub = 2 | slot << 4;
        return 0;
    }
    case 2:
        am_bulk_take(buffer, size, *sub >> 4 & 7);
        *sub = 3;
        return 0;
    default:
        am_bulk_close();
        *sub = 0;
        return 1;
    }
}

// The host collects the clients' profiles in member order, at most one a call, and waits at a
// member until his 124 bytes are in.
int mod_adhoc_bulk_gather() {
    ModAdhocWork* w = mod_adhoc_work();
    const int clients = adhocMatchingGetClientNum();
    switch (w->bulkStep) {
    case 0:
        am_bulk_open();
        w->bulkDest = 0;
        // Bit 0 is cleared because the host does not send to itself: three clients give 15 without
        // bit 0, which is 14, so members 1 to 3 are awaited.
        w->bulkMask = ((1 << (clients + 1)) - 1) & ~1;
        w->bulkStep = 1;
        return 0;
    case 1:
        if (w->bulkDest > clients || w->bulkDest > 3) {
            w->bulkStep = 3;
            return 0;
        }
        if (!(w->bulkMask & (1 << w->bulkDest))) {
            w->bulkDest++;
            return 0;
        }
        // Receive slots follow the member numbers (the host is slot 0).
        if (am_bulk_recv_size(w->bulkDest) == 124) w->bulkStep = 2;
        return 0;
    case 2:
        am_bulk_take(gProfiles + 124 * w->bulkDest, 124, w->bulkDest);
        if (w->bulkDest >= clients) w->bulkStep = 3;
        else {
            w->bulkDest++;
            w->bulkStep = 1;
        }
        return 0;
    default:
        am_bulk_close();
        w->bulkStep = 0;
        return 1;
    }
}

// Takes at most one profile a call, and stores it in the member work's rows, not in the profile
// table the other gather fills.
int mod_adhoc_profile_gather() {
    ModAdhocWork* w = mod_adhoc_work();
    AdhocMemberWork* m = mod_adhoc_members();
    const int clients = adhocMatchingGetClientNum();
    if (w->bulkStep == 0) {
        am_bulk_open();
        gGatherMask = ((1 << (clients + 1)) - 1) & ~1;
        w->bulkDest = 0;
        w->bulkStep = 1;
    }
    while (w->bulkDest < clients && w->bulkDest < 8 && !(gGatherMask & (1 << w->bulkDest))) w->bulkDest++;
    if (w->bulkDest >= clients || w->bulkDest >= 8) {
        am_bulk_close();
        w->bulkStep = 0;
        return 1;
    }
    if (am_bulk_recv_size(w->bulkDest) != 124) return 0;
    am_bulk_take(m->profiles[w->bulkDest], 124, w->bulkDest);
    w->bulkDest++;
    return 0;
}

// Expects this console's own side in the first block. The left side's club must end as 371 and the
// right's as 372 on every console, so a console on the right builds the second block into 371.
void mod_adhoc_build_user_teams(int ownSideRight) {
    MatchSetup* s = mstSetup();
    u8* a = adhocTeamRecPeer();
    u8* b = adhocTeamRecOwn();
    if (ownSideRight) {
        buildOne(b, 371);
        buildOne(a, 372);
        s->teamId[1] = 372;
    } else {
        const u16 id = recTeam(b);
        // With all members on one side the second record's team is 0xFFFF; 372 is then not built
        // and the set-up's right team stays as it was.
        if (id != 0xFFFF && dbTeamRecord(id) && buildOne(b, 372)) s->teamId[1] = 372;
        buildOne(a, 371);
    }
    s->teamId[0] = 371;
    logf("adhoc: user teams %u %u (clubs %u %u)", s->teamId[0], s->teamId[1], dbBaseTeamId(s->teamId[0]),
         dbBaseTeamId(s->teamId[1]));
}

// A set-up that ended midway can leave a counter in the middle of a transfer; without this the
// next one would resume there.
void mod_adhoc_teams_reset() {
    gTeamSendSub = gTeamRecvSub = gProfileSendSub = 0;
    gProfileDelay = 5;
    gHostPhase = 0;
    gClubPicked = false;
    gLimitStep = -1;
}

namespace {

// The records road has no team select: a side's leader picks its club on the
// team grid before its block is built (with every member on one side the
// host, whose block alone travels). The Vuroduz roads have picked theirs on
// the set-up screen. 0 while it picks.
int recordsClubPick(bool oneSide) {
    if (gClubPicked) return 1;
    // Consoles that do not pick pass at once and meet the pickers at the sync.
    const bool picker = mod_adhoc_legends_kind() == 0 && (oneSide ? am_role == 1 : am_is_side_leader() != 0);
    if (picker) {
        u16 club = 0xFFFF;
        if (!mod_adhoc_records_club_step(&club)) return 0;
        const int side = am_own_side_left() ? 0 : 1;
        mstSetup()->teamId[side] = club;
        logf("adhoc: records club: side %d club %u", side, club);
    }
    gClubPicked = true;
    return 1;
}

int teamdataStep(int step) {
    ModAdhocWork* w = mod_adhoc_work();
    const bool host = am_role == 1;
    const bool oneSide = am_find_side_slot(0) == -1 || am_find_side_slot(1) == -1;
    if (step >= 50 && step <= 54) mod_adhoc_connect_Timeout_Check();
    switch (step) {
    case 50:
        // The picks take up to their own 30 s: the data time-out waits for
        // them, the team steps' wait limit bounds them.
        mod_adhoc_connect_Timeout_Update();
        if (!recordsClubPick(oneSide)) return 50;
        if (host) {
            // The side's leader sends as soon as its own sync is taken, maybe
            // before the others': the receive is open while the host waits
            // (the syncs, being messages, still reach the dispatcher).
            if (!oneSide && !am_bulk_active()) am_bulk_open();
            if (!adhoc_sync_check()) return 50;
            refreshHeader();
            fillOwnRecord();
            return 52;
        } else {
            am_make_sync();
            // The sync carries this console's index less one at byte 8, so index 1 sends 0.
            s32 idx = am_get_own_index() - 1;
            std::memcpy(am_info.buffer + 8, &idx, 4);
            if (am_send_data(AMDT_SYNC) < 0) return MOD_ADHOC_STEP_ERROR;
            return 51;
        }
    case 51:
        if (!am_send_is_complete()) return 51;
        refreshHeader();
        fillOwnRecord();
        return 52;
    case 52: {
        int next = 52;
        if (oneSide) {
            int r;
            if (host) {
                adhocTeamRecordForWire(adhocTeamRecPeer());
                r = mod_adhoc_bulk_send(&gTeamSendSub, gBlocks, kNetTeamBlock);
            } else {
                r = mod_adhoc_bulk_recv(&gTeamRecvSub, gBlocks, kNetTeamBlock);
                if (r == 1 && !receivedSound(adhocTeamRecPeer(), "the side's")) r = 0;
            }
            if (r == 1) {
                const u16 none = 0xFFFF;
                // Marks the second block as having no team, so the build below leaves slot 372
                // alone.
                std::memcpy(adhocTeamRecOwn() + kTeamIdOff, &none, 2);
                mod_adhoc_build_user_teams(0);
                w->cursorStep = 0;
                if (!host) mod_adhoc_dialog_close();
                next = MOD_ADHOC_STEP_TEAMDATA_DONE;
            }
        } else if (host) {
            next = 53;
        } else if (am_is_side_leader()) {
            // The other side's leader sends its block from here and the host takes it in step 53;
            // the remaining guests go straight to 54 to wait for both.
            adhocTeamRecordForWire(adhocTeamRecPeer());
            if (mod_adhoc_bulk_send(&gTeamSendSub, gBlocks, kNetTeamBlock) == 1) next = 54;
        } else {
            next = 54;
        }
        if (next != 52) mod_adhoc_connect_Timeout_Update();
        return next;
    }
    case 53:
        if (gHostPhase == 0) {
            if (mod_adhoc_bulk_recv(&gTeamRecvSub, gBlocks + kNetTeamBlock, kNetTeamBlock) != 1) return 53;
            if (!receivedSound(adhocTeamRecOwn(), "the other side's")) return 53;
            gHostPhase = 1;
            return 53;
        }
        // Clears the address fields on each call, before any byte of the two blocks goes out.
        adhocTeamRecordForWire(adhocTeamRecPeer());
        adhocTeamRecordForWire(adhocTeamRecOwn());
        if (mod_adhoc_bulk_send(&gTeamSendSub, gBlocks, 2 * kNetTeamBlock) != 1) return 53;
        gHostPhase = 0;
        mod_adhoc_timer(0);
        // The host's own side is already in the first block, so no swap is needed here.
        mod_adhoc_build_user_teams(am_own_side_not_left());
        w->cursorStep = 0;
        return MOD_ADHOC_STEP_UNIFORM_SELECT;
    case 54: {
        if (mod_adhoc_bulk_recv(&gTeamRecvSub, gBlocks, 2 * kNetTeamBlock) != 1) return 54;
        if (!receivedSound(adhocTeamRecPeer(), "the host's side's") || !receivedSound(adhocTeamRecOwn(), "the other side's")) return 54;
        mod_adhoc_timer(0);
        const bool ownLeft = am_own_side_left() != 0;
        const bool hostLeft = cselSide(0) == -1;
        // The host sends its own side first. With the host on the left and this console on the
        // right the halves are swapped, the right's club comes first, and the build puts it in 372
        // as the host does.
        if (ownLeft != hostLeft) {
            std::vector<u8> tmp(gBlocks, gBlocks + kNetTeamBlock);
            std::memcpy(gBlocks, gBlocks + kNetTeamBlock, kNetTeamBlock);
            std::memcpy(gBlocks + kNetTeamBlock, tmp.data(), kNetTeamBlock);
        }
        mod_adhoc_build_user_teams(!ownLeft);
        return MOD_ADHOC_STEP_UNIFORM_SELECT;
    }
    case 55: {
        // 1 asks to quit, with step 55 kept as the step to return to; 2 means the screen is
        // finished.
        const int r = s1oTeamDataStep();
        if (r == 1) {
            w->returnStep = 55;
            return MOD_ADHOC_STEP_QUIT_CONFIRM;
        }
        if (r != 2) return 55;
        mod_adhoc_dialog_close();
        if (!mod_adhoc_menu6_state2()) return MOD_ADHOC_STEP_UNIFORM_SELECT;
        std::memset(gProfiles, 0, sizeof gProfiles);
        am_set_data_type(AMDT_BULK);
        w->bulkStep = 0;
        if (host) {
            // The gather skips member 0, so the host's own profile is put in row 0 here. The steps
            // then pair up: 56 sends to 57, 59 to 58 and 62 to 63.
            std::memcpy(gProfiles, sessGetProfile(), 124);
            if (!am_bulk_active()) am_bulk_open();
            return 57;
        }
        return 56;
    }
    case 56: return mod_adhoc_bulk_send(&gProfileSendSub, sessGetProfile(), 124) == 1 ? 58 : 56;
    case 57: return mod_adhoc_bulk_gather() == 1 ? 59 : 57;
    case 58: return mod_adhoc_bulk_recv(&gTeamRecvSub, gProfiles, kProfileTable) == 1 ? 61 : 58;
    case 59: return mod_adhoc_bulk_send(&gProfileSendSub, gProfiles, kProfileTable) == 1 ? 60 : 59;
    case 60:
        w->exitToMatch = 1;
        // The host alone draws and sends the result, since separate draws could differ between
        // consoles; the logged digests let them be compared.
        sessDrawExtraTeams();
        logf("adhoc: extra-stage bank %08x", adhocDigest(sessExtraBank(), kSessExtraBankSize));
        if (adhocGameMode() != 16) adhocMatchingRegisterParticipants(0);
        return 62;
    case 61:
        w->exitToMatch = 1;
        if (adhocGameMode() != 16) adhocMatchingRegisterParticipants(0);
        return 63;
    case 62:
        if (mod_adhoc_bulk_send(&gProfileSendSub, sessExtraBank(), kSessExtraBankSize) != 1) return 62;
        w->exitToMatch = 1;
        return MOD_ADHOC_STEP_EXIT;
    case 63: {
        // Static because the receive fills it in one call and reports completion in the next.
        static u8 bank[kSessExtraBankSize];
        if (mod_adhoc_bulk_recv(&gTeamRecvSub, bank, kSessExtraBankSize) != 1) return 63;
        // The ladder checks the bank before it keeps it.
        if (!sessExtraBankLoad(bank, kSessExtraBankSize)) logf("adhoc: extra-stage bank refused");
        else logf("adhoc: extra-stage bank %08x", adhocDigest(sessExtraBank(), kSessExtraBankSize));
        return MOD_ADHOC_STEP_EXIT;
    }
    case 65:
        // Five calls pass before the send starts. The count then stays at 0 while the send runs
        // and goes back to 5 for the next use.
        if (gProfileDelay > 0) {
            --gProfileDelay;
            return 65;
        }
        if (mod_adhoc_bulk_send(&gProfileSendSub, mod_adhoc_members()->profiles[0], 124) != 1) return 65;
        gProfileDelay = 5;
        return MOD_ADHOC_STEP_EXIT;
    case 66: return mod_adhoc_profile_gather() == 1 ? MOD_ADHOC_STEP_EXIT : 66;
    default: return step;
    }
}

}  // namespace

int mod_adhoc_teamdata_step(int step) {
    // Each team step waits on peers (with every member on one side too, where
    // the data time-out does not run): it ends at the wait limit.
    if (step >= 50 && step <= 54) {
        // A step seen for the first time starts its clock: entered at 5000 ms, it reaches the
        // limit at 65000. The error is set only when none is recorded, so an earlier cause is
        // kept.
        if (gLimitStep != step) gLimitStep = step, gLimitStart = adhocMsTime();
        else if (adhocMsTime() - gLimitStart >= kTeamWaitMs && am_get_error_kind() == 0 && adhocMatchingGetErrorCode() == 0)
            am_set_error(0, 8, step, nullptr, "mod_adhoc_teamdata_wait");
    }
    const int next = teamdataStep(step);
    if (next != step) {
        // Stops the clock, so a step entered again later gets its full time.
        gLimitStep = -1;
        // Leaving step 50 by any way, an error included, ends the club pick, so the next run picks
        // afresh.
        if (step == 50) {
            gClubPicked = false;
            mod_adhoc_records_club_end();
        }
    }
    return next;
}
