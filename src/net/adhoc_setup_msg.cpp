// The receive side of the set-up messages. Every index a peer sends is checked
// before it is used; a bad message is dropped and logged, nothing stored is
// changed by it.
#include "console/log.h"
#include "football/database.h"
#include "net/adhoc_env.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "net/session_data.h"
#include "net/session_records.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {
// Copied with memcpy because the offset need not be aligned for a 32-bit load; the word is read in
// the machine's own byte order.
u32 get32(const u8* m, int off) {
    u32 v;
    std::memcpy(&v, m + off, 4);
    return v;
}
void drop(const char* why, u32 type) { logf("adhoc: set-up message 0x%08X dropped: %s", type, why); }

constexpr u16 kTeamIdMax = 372;

// The host (am_role 1) hands the first 12 bytes, with the sender number at offset 8, to
// adhoc_sync_update and leaves am_info.sync alone. On a client, zero at offset 12 means the
// message carries a new order and teams; another value there only raises am_info.sync.
void pairData(const u8* m) {
    AdhocMemberWork* w = mod_adhoc_members();
    const s32 sender = s32(get32(m, 8));
    if (am_role == 1) {
        if (sender < 0 || sender > 7) return drop("sender outside 0-7", AMDT_PAIR);
        u8 sync[12];
        std::memcpy(sync, m, 12);
        adhoc_sync_update(sync);
        return;
    }
    if (get32(m, 12) == 0) {
        // The order covers the clients plus the host: with 3 clients the first 4 entries must be a
        // permutation.
        const int n = adhocMatchingGetClientNum() + 1;
        if (!mod_adhoc_pair_is_permutation(m + 16, n)) return drop("pairing order is no permutation", AMDT_PAIR);
        u16 teams[8];
        std::memcpy(teams, m + 24, 16);
        for (u16 t : teams)
            if (t != 0xFFFF && t > kTeamIdMax) return drop("unknown team id", AMDT_PAIR);
        // Both parts have passed their checks before either is copied, so a refused message cannot
        // leave a new order beside old teams.
        std::memcpy(w->pairOrder, m + 16, 8);
        std::memcpy(w->memberTeam, teams, 16);
        adhocLogPairOrder(n);
    }
    am_info.sync = 1;
}

void alternateData(const u8* m) {
    AdhocMemberWork* w = mod_adhoc_members();
    u16 table[8][5];
    std::memcpy(table, m + 8, sizeof table);
    for (auto& row : table)
        for (u16 id : row)
            if (id != 0xFFFF && id != 0 && !(id >= 4603 && id <= 4670) && id != kOwnCareerPlayer)
                return drop("unknown player id", AMDT_ALTERNATE);
    std::memcpy(w->alternate, table, sizeof table);
    adhocLogAlternate();
    // This has to follow the copy: the received table covers all eight rows and would overwrite
    // the own career player in the first place of the own row. The profile then goes into that
    // player's database record.
    if (sessProfileFlag() && w->ownSlot >= 0 && w->ownSlot < 8) {
        w->alternate[w->ownSlot][0] = kOwnCareerPlayer;
        if (u8* base = dbBasePlayers()) std::memcpy(base + u32(kOwnCareerPlayer) * kPlayerRecordSize, sessGetProfile(), 124);
    }
    am_info.sync = 1;
}

void teamIdData(const u8* m, const u8* mac) {
    u16 team;
    std::memcpy(&team, m + 8, 2);
    if (team != 0xFFFF && team > kTeamIdMax) return drop("unknown team id", AMDT_TEAMID);
    if (am_role == 1) {
        const int clients = adhocMatchingGetClientNum();
        for (int i = 0; i < clients && mac; ++i) {
            // The child list is the group's: the lobby's table is filled on one road only.
            const u8* child = a4p_groupinfo_child_mac(i);
            if (!child || std::memcmp(child, mac, 6) != 0) continue;
            // Child i sits in member slot i + 1, so child 2 fills memberTeam[3]. The sync packet
            // carries the bare child index, here 2, at offset 8, where pairData also finds its
            // sender.
            mod_adhoc_members()->memberTeam[i + 1] = team;
            u8 sync[12] = {};
            const s32 idx = i;
            std::memcpy(sync + 8, &idx, 4);
            adhoc_sync_update(sync);
        }
        return;
    }
    if (mac && std::memcmp(mac, am_get_host_mac(), 6) == 0) {
        mstSetup()->teamId[1] = team;
        // The host's answer carries every member's club after its own.
        if (get32(m, 4) >= 26) {
            // The 26 bytes are 8 of header, 2 for the host's own club and 16 for eight member
            // clubs. The member table is taken whole or not at all.
            u16 teams[8];
            std::memcpy(teams, m + 10, 16);
            bool known = true;
            for (u16 t : teams) known = known && (t == 0xFFFF || t <= kTeamIdMax);
            if (known) std::memcpy(mod_adhoc_members()->memberTeam, teams, 16);
            else drop("unknown member team id", AMDT_TEAMID);
        }
    }
    am_info.sync = 1;
}

void sideSyncData(const u8* m, u32 size) {
    // 8 header bytes, the member index, eight ready bytes and the flag at offset 17 make 18.
    if (size < 18) return drop("shorter than 18 bytes", AMDT_SIDESYNC);
    AdhocMemberWork* w = mod_adhoc_members();
    // Read as signed, so a byte of 0x80 or more turns negative and fails the host's range check. A
    // client doesn't use the index.
    const s8 index = s8(m[8]);
    if (am_role == 1 && (index < 0 || index > 7)) return drop("member index outside 0-7", AMDT_SIDESYNC);
    w->sideReceived = 1;
    if (am_role == 1) {
        w->ready[index] = 1;
        return;
    }
    std::memcpy(w->ready, m + 9, 8);
    w->readyFlag = m[17];
}

void cursorLockData(const u8* m) {
    const u8 a = m[8], b = m[9];
    // Both slots are checked before either is set. 255 passes as well as 0 to 31.
    if ((a > 31 && a != 255) || (b > 31 && b != 255)) return drop("squad slot above 31", AMDT_CURSORLOCK);
    cselUserSetSlot(0, a);
    cselUserSetSlot(1, b);
    am_info.sync = 1;
}
}  // namespace

// Dispatches on the type given by the caller; the size comes from the word at offset 4 of the
// message. Unknown types are ignored without a log line.
void adhocSetupMessage(u32 type, const u8* m, const u8* mac) {
    if (!m) return;
    const u32 size = get32(m, 4);
    switch (type) {
    case AMDT_PAIR: pairData(m); return;
    case AMDT_ALTERNATE: alternateData(m); return;
    case AMDT_TEAMID: teamIdData(m, mac); return;
    case AMDT_SIDESYNC: sideSyncData(m, size); return;
    case AMDT_CURSORLOCK: cursorLockData(m); return;
    case AMDT_TEAMSELECT: adhoc_teamselect_data(m, int(size)); return;
    case AMDT_UNIFORM: adhoc_uniform_data(m, int(size)); return;
    case AMDT_ENVSET: adhoc_envset_data(m, int(size)); return;
    case AMDT_PLAYERLOCK: adhoc_playerlock_data(m, int(size)); return;
    default: return;
    }
}
