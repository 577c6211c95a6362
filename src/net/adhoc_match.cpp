/*
 * Runs one ad hoc matching session and keeps the data the consoles advertise to one another. The
 * single record holds the hello option, the own peer block followed by the group block; join and
 * accept options carry a copy of it behind a 20-byte prefix. adhocMatchingStart comes first, as it
 * creates the record, the semaphore and the library session and picks the handler by am_role. The
 * host handler admits and removes children and republishes the group; the client handler collects
 * rooms and takes over the host's group. Data and acknowledgements pass on to the bulk and message
 * functions.
 */
#include "net/adhoc_match.h"

#include "console/kernel.h"
#include "console/log.h"
#include "gfx2d/text_convert.h"
#include "net/adhoc_core.h"
#include "net/adhoc_group.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_trace.h"
#include "net/adhoc_wrap.h"
#include "net/session_records.h"
#include "net/setup_entries.h"
#include "overlays/competition/competition_adhoc.h"
#include "runtime/game_work.h"
#include "screens/setup/side_select.h"

#include <vector>

namespace {

// The two blocks must stay contiguous: the hello is published as one piece and group() finds its
// part kPeerInfoSize bytes in. An id of -1 means there is no library session to publish to, stop
// or delete.
struct MatchingRecord {
    s32 id = -1;
    u8 hello[kHelloOptSize] = {};  // PeerInfo then GroupInfo
};

// The profile's name in characters; the profile block's UCS-2 name and the
// member block's UTF-8 field.
constexpr int kProfileNameChars = 12;
constexpr u32 kBlockNameUnits = 16, kBlockNameBytes = 32;

MatchingRecord* gRecord = nullptr;
SceUID gSema = -1;
s32 gGroupNumber = -1;
u8 gShowAll = 0, gOpenJoin = 0, gEstablished = 0;
// The host sends these 60 bytes as the option of a cancelled settings request; on a client the
// same reply fills them.
u8 gEnv[60] = {};
u16 gPort = 0;
s32 gConnectStep = 0, gConnectCount = 0;
u8* gNetlibHome = nullptr;
std::vector<u8> gNetlibParked;

u8* peerInfo() { return gRecord ? gRecord->hello : nullptr; }
u8* group() { return gRecord ? gRecord->hello + kPeerInfoSize : nullptr; }

// Without a semaphore, before the first start or after shutdown, lock and unlock do nothing. The
// semaphore counts to one and the wait has no timeout, so a caller that holds it must not call
// something that locks again, such as cancelUnderSema.
void semLock() {
    if (gSema >= 0) sceKernelWaitSema(gSema, 1, nullptr);
}
void semUnlock() {
    if (gSema >= 0) sceKernelSignalSema(gSema, 1);
}

// Takes no lock itself, so that a caller can hold the semaphore around it.
void republish() {
    if (gRecord && gRecord->id >= 0) pspcNetAdhocMatchingSetHelloOpt(gRecord->id, kHelloOptSize, gRecord->hello);
}

// Layout: group number at 0, accept words at 4, accepted flag at 12, settings flag at 16, hello
// copy from 20. A client's request has accepted 0 and the host's answer has 1. The handlers read
// these offsets as plain numbers, so writer and readers must change together.
void buildJoin(u8* opt, u32 accepted, u32 settingsRequest) {
    std::memset(opt, 0, kJoinOptSize);
    u32 number = u32(gGroupNumber);
    std::memcpy(opt, &number, 4);
    std::memcpy(opt + 4, am_info.acceptWord, 8);
    std::memcpy(opt + 12, &accepted, 4);
    std::memcpy(opt + 16, &settingsRequest, 4);
    if (gRecord) std::memcpy(opt + 20, gRecord->hello, kHelloOptSize);
}

// Leaves the first 12 bytes, the header and the word after it, as they are and refreshes only the
// group behind them.
void memberListToBuffer() {
    std::memcpy(am_info.buffer + 12, a4p_groupinfo_get(), kGroupInfoSize);
}

// Handles a child that went away. An address not in the group is ignored, so a second event for
// the same child has no effect. In the lobby the remaining children are queued for a new list; at
// a later step the set-up can't go on without the child and an error is recorded.
void hostLeave(int event, const u8* mac) {
    if (am_info.adhocmatchingEnd) return;
    if (a4p_groupinfo_find_child(group(), mac) < 0) return;
    a4p_groupinfo_delete_child(group(), mac);
    if (mod_adhoc_get_step() == kLobbyMainStep) {
        am_parent_queue_all();
        memberListToBuffer();
        republish();
        // The child that left may be the one whose acknowledgement is awaited. 254 frees the
        // sender for the next child, while 255 means that nothing was pending and stays.
        if (am_info.childSending != 255) am_info.childSending = 254;
        am_set_group_changed(1);
    } else {
        am_set_error(0, event, mod_adhoc_get_step(), mac, "adhocMatchingHostHandler");
        adhocDbgTrace(1, "a4p_groupinfo_delete_child() by ev:%d done but lobby_step(%d) != MOD_ADHOC_STEP_LOBBY_MAIN, set error",
                      event, mod_adhoc_get_step());
    }
}

void cancelUnderSema(const u8* mac) {
    semLock();
    pspcNetAdhocMatchingCancelTarget(adhocMatchingId(), mac);
    semUnlock();
}

void onData(int event, const u8* mac, int len, const u8* data) {
    if (event == 11) {
        // Bulk chunks carry no header: a packet the transfer takes never
        // reaches the dispatcher.
        if (!am_bulk_recv(data, len, mac)) am_recv_data(data, len, mac);
    } else {
        am_recv_ack();
        am_bulk_ack();
    }
}

bool isMember(const u8* mac) {
    return std::memcmp(a4p_groupinfo_host_mac(), mac, 6) == 0 || a4p_groupinfo_find_child(a4p_groupinfo_get(), mac) >= 0;
}

}  // namespace

u8* adhocMatchingGroupInfo() { return group(); }
s32 adhocMatchingId() { return gRecord ? gRecord->id : -1; }
s32 adhocMatchingGroupNumber() { return gGroupNumber; }
int adhocMatchingIsEstablished() { return gEstablished; }
void adhocMatchingClearEstablished() { gEstablished = 0; }
u8* adhocMatchingEnvBlock() { return gEnv; }
u16 adhocMatchingPort() { return gPort; }
s32* adhocGameConnectStep() { return &gConnectStep; }
s32* adhocGameConnectCount() { return &gConnectCount; }

// Packs the mode word into a port offset: the third byte on top, then the low halves of the second
// and first bytes. For 0x060102 that is 0x612, or 1554, and the port becomes 1395 + 1554 = 2949.
// Consoles with different mode words mostly land on different ports and so don't meet.
int adhocMatchingStartMode(u32 word) {
    u32 b0 = word & 0xFF, b1 = (word >> 8) & 0xFF, b2 = (word >> 16) & 0xFF;
    int offset = int((b2 << 8) | ((b1 & 0x0F) << 4) | (b0 & 0x0F));
    bool eight = gwbGameMode() == 16 && b2 == 6 && (b1 == 1 || (b1 == 0 && b0 == 1));
    am_set_eight_members(eight);
    return adhocMatchingStart(offset, eight ? 8 : 4);
}

int adhocMatchingStart(int portOffset, int maxMembers) {
    if (int e = adhocCorePollingError()) return e;
    am_info_reset();
    // A record left by an earlier start is reused with its hello, so its open flag and group
    // survive. The group number, connect counters and target address are reset here only for a new
    // record.
    if (!gRecord) {
        gRecord = new MatchingRecord{};
        gGroupNumber = -1;
        gConnectStep = gConnectCount = 0;
        std::memset(am_get_target_mac(), 0, 6);
    }
    am_info.matchingRecord = gRecord;
    gEstablished = 0;
    if (gSema < 0) gSema = sceKernelCreateSema("Matching_Sema", 0, 1, 1, nullptr);
    int r = pspcNetAdhocMatchingInit(32768);
    // A library that is already initialised is fine, as after an earlier start without a shutdown.
    if (r < 0 && r != SCE_NET_ADHOCMATCHING_ERROR_ALREADY_INITIALIZED) return r;
    // Twelve bits of a microsecond clock counted in 10 ms units, so 0 to 4095: a time of 123456789
    // gives 12345, and masked 57. A client replaces its own number with the host's on acceptance.
    gGroupNumber = s32((sceKernelGetSystemTimeLow() / 10000) & 0xFFF);
    gPort = u16(1395 + portOffset);
    adhocDbgTrace(1, "pspcNetAdhocMatchingCreate(%d, %d, %d, %d, %d, %d, %d, %d)\n", am_role, maxMembers, gPort, 1400,
                  2000000, 5000000, 3, 500000);
    r = pspcNetAdhocMatchingCreate(am_role, maxMembers, gPort, 1400, 2000000, 5000000, 3, 500000,
                                   am_role == 1 ? adhocMatchingHostHandler : adhocMatchingClientHandler);
    if (r < 0) return r;
    gRecord->id = r;
    r = pspcNetAdhocMatchingStart(gRecord->id, 16, 8192, 16, 0, kHelloOptSize, gRecord->hello);
    if (r < 0) return r;
    adhocMatchingFillPeerInfo();
    if (am_role == 1) {
        // The host enters itself as slot 0 of its group: address, name and 48-byte block. Clients
        // list a room only if this address equals the sender's, so the group must be filled before
        // the republish below.
        u8* const own = gRecord->hello;   // the record is there: its id was just set
        u8* const g = own + kPeerInfoSize;
        std::memcpy(g + kGiHostMac, own + kPiMac, 6);
        std::memcpy(g + kGiNames, own, 32);
        g[kGiNames + 31] = 0;
        std::memcpy(g + kGiBlocks, own + kPiBlock, 48);
        semLock();
        republish();
        semUnlock();
    }
    std::memcpy(am_info.nickname, peerInfo(), 52);
    return 0;
}

// The session is stopped and deleted before the library is terminated, and the semaphore goes only
// after that. Without a record nothing happens, so a repeated call is harmless.
void adhocMatchingShutdown() {
    if (!gRecord) return;
    if (gRecord->id >= 0) {
        pspcNetAdhocMatchingStop(gRecord->id);
        pspcNetAdhocMatchingDelete(gRecord->id);
        gRecord->id = -1;
    }
    pspcNetAdhocMatchingTerm();
    if (gSema >= 0) sceKernelDeleteSema(gSema);
    gSema = -1;
    // Has to come before the delete, since group() points into the record. The copy outlives the
    // session.
    std::memcpy(am_info.fallbackGroup, group(), kGroupInfoSize);
    delete gRecord;
    gRecord = nullptr;
    am_info.matchingRecord = nullptr;
}

// Rebuilds the own peer block from the profile. The open flag is the one value kept, as it is set
// by adhocMatchingSetOpen and would be lost in the memset. The result is not published here.
void adhocMatchingFillPeerInfo() {
    u8* p = peerInfo();
    if (!p) return;
    const u8* prof = sessProfileBytes();
    u8 open = p[kPiOpen];
    std::memset(p, 0, kPeerInfoSize);
    // The profile's name, zero-filled: whole characters only, as a loaded
    // card's name may end inside one.
    adhocCutName(sessGetName(), reinterpret_cast<char*>(p), kProfileNameChars);
    pspcOwnMac(p + kPiMac);
    p[kPiOpen] = open;
    u8* m = p + kPiBlock;
    std::memcpy(m + 0, prof + 172, 4);
    std::memcpy(m + 4, prof + 32, 4);
    std::memcpy(m + 8, prof + 36, 4);
    // Small fields are cut out of profile bytes: the low three bits of byte 24, and bits 1 to 4 of
    // byte 28. A byte 28 of 0x15 gives 10.
    m[12] = prof[24] & 0x07;
    m[13] = (prof[28] >> 1) & 0x0F;
    // The internet mode shows the profile block's name, or a fixed one without a block.
    if (gwbGameMode() == 17) {
        // The name takes up to 32 bytes from offset 14 and so ends at 46, inside the 48-byte
        // block. The fixed name is copied without a terminator, which the memset above has already
        // supplied.
        char* name = reinterpret_cast<char*>(m + 14);
        if (sessProfileFlag()) cnvUcs2ToUtf8N(sessGetProfile(), kBlockNameUnits, name, kBlockNameBytes);
        else std::memcpy(name, "Duruz AZ Aroz", 13);
    }
}

void adhocMatchingSetOpen(u8 value) {
    if (!gRecord) return;
    gRecord->hello[kPiOpen] = value;
    semLock();
    republish();
    semUnlock();
}

u8* adhocMatchingGetPeerInfo() { return peerInfo(); }

// Asks the host at the target address either to join or, with settingsRequest, only for its
// settings. The host answers the latter with a cancel that carries its 60 bytes, and the client
// handler then clears selectPending.
int adhocMatchingSelectTarget(int settingsRequest) {
    if (!gRecord) return 0;
    u8 opt[kJoinOptSize];
    buildJoin(opt, 0, settingsRequest ? 1 : 0);
    semLock();
    int r = pspcNetAdhocMatchingSelectTarget(gRecord->id, am_get_target_mac(), kJoinOptSize, opt);
    semUnlock();
    if (settingsRequest) am_info.selectPending = 1;
    const u8* m = am_get_target_mac();
    adhocDbgTrace(1, "SelectTarget: %02X%02X%02X%02X%02X%02X  ret:0x%08X @%s()\n", m[0], m[1], m[2], m[3], m[4], m[5],
                  r, "adhocMatchingSelectTarget");
    return r;
}

// The host's acceptance. The option copies the record's hello, so the child must already be in the
// group for the list it receives to include it.
int adhocMatchingAcceptAddrRequest(const u8* mac) {
    if (!gRecord) return 0;
    u8 opt[kJoinOptSize];
    buildJoin(opt, 1, 0);
    return pspcNetAdhocMatchingSelectTarget(gRecord->id, mac, kJoinOptSize, opt);
}

int adhocMatchingCancelTarget(const u8* mac) {
    if (!gRecord) return 0;
    semLock();
    int r = pspcNetAdhocMatchingCancelTarget(gRecord->id, mac);
    semUnlock();
    return r;
}

// The address is cleared only after the cancel, which needs it. It is the same one the message
// sender uses as its current target.
int adhocMatchingCancelCurrentTarget() {
    int r = adhocMatchingCancelTarget(am_get_target_mac());
    std::memset(am_get_target_mac(), 0, 6);
    return r;
}

void adhocMatchingSetShowAll(u8 v) { gShowAll = v; }
void adhocMatchingSetOpenJoin(u8 v) { gOpenJoin = v; }
void adhocMatchingClearReadyMask() { am_clear_ready_mask(); }

// Registers the other players. With the flag set only the opponent, found by address, is entered,
// as 1; if no slot matches, none is. Otherwise each slot but the own one is entered, with 0 for
// the side -1 and 1 for the rest.
void adhocMatchingRegisterParticipants(int flag) {
    sessParticipantsBegin();
    const u8* g = a4p_groupinfo_get();
    if (flag) {
        u8 mac[6];
        cpoGetOpponentMac(mac);
        for (int slot = 0; slot < 8; ++slot) {
            // Slot 0 is the host and slot n is child n - 1, so slot 3 reads the third child
            // address. The blocks at kGiBlocks use the slot number directly.
            const u8* m = slot == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (slot - 1);
            if (slot > adhocMatchingGetClientNum()) break;
            if (std::memcmp(m, mac, 6) == 0) {
                sessSetParticipant(g + kGiBlocks + 48 * slot, 1);
                return;
            }
        }
        return;
    }
    int own = am_get_own_index();
    for (int slot = 0; slot <= adhocMatchingGetClientNum(); ++slot)
        if (slot != own) sessSetParticipant(g + kGiBlocks + 48 * slot, cselSide(slot) == -1 ? 0 : 1);
}

// Copies kNetlibBlockSize bytes and remembers where they came from. The memory at home must still
// be valid when adhocRestoreNetlibBlock writes back to it.
void adhocParkNetlibBlock(u8* home) {
    gNetlibHome = home;
    gNetlibParked.assign(home, home + kNetlibBlockSize);
}

// Works once per parking: the copy is freed and the address cleared, so a further call returns at
// once.
void adhocRestoreNetlibBlock() {
    if (!gNetlibHome || gNetlibParked.size() != size_t(kNetlibBlockSize)) return;
    std::memcpy(gNetlibHome, gNetlibParked.data(), kNetlibBlockSize);
    gNetlibParked.clear();
    gNetlibParked.shrink_to_fit();
    gNetlibHome = nullptr;
}

// Runs on library events. A join request (2) leads to an acceptance, the established event (7)
// completes the child's entry, and the leave events go to hostLeave. Events without an address are
// ignored.
void adhocMatchingHostHandler(int, int event, u8* mac, int optLen, void* optp) {
    const u8* opt = static_cast<const u8*>(optp);
    if (!gRecord || !mac) return;
    switch (event) {
    case 2: {
        if (optLen != kJoinOptSize || !opt) {
            logf("adhoc: join request with a %d-byte option refused", optLen);
            cancelUnderSema(mac);
            return;
        }
        u32 settings;
        std::memcpy(&settings, opt + 16, 4);
        // A settings request never joins: the cancel itself delivers the settings, and the group
        // stays as it was.
        if (settings) {
            int r = pspcNetAdhocMatchingCancelTargetWithOpt(gRecord->id, mac, 60, gEnv);
            adhocDbgTrace(1, "CancelTargetWithOpt: %02X%02X%02X%02X%02X%02X  ret:0x%08X @%s()\n", mac[0], mac[1], mac[2],
                          mac[3], mac[4], mac[5], r, "adhocMatchingHostHandler");
            return;
        }
        if (mod_adhoc_get_step() == kLobbyMainStep || gOpenJoin) {
            u8 peer[kPeerInfoSize];
            std::memcpy(peer, opt + 20, kPeerInfoSize);
            peer[48] = 0;
            // A console already in the group or one that can't be added is turned down. The add
            // comes first because the acceptance sends the group.
            if (a4p_groupinfo_find_child(group(), mac) >= 0 || a4p_groupinfo_add_child(group(), mac, peer) < 0) cancelUnderSema(mac);
            else adhocMatchingAcceptAddrRequest(mac);
        } else {
            cancelUnderSema(mac);
        }
        return;
    }
    case 3: case 5: case 10: hostLeave(event, mac); return;
    case 7:
        if (a4p_groupinfo_add_child(group(), mac, nullptr) >= 0) {
            am_parent_queue_all();
            adhocDbgTrace(1, "EV_ESTABLISHED am_info.child_update_idx:%d, %d, %d\n", am_info.childUpdateIdx[0],
                          am_info.childUpdateIdx[1], am_info.childUpdateIdx[2]);
            memberListToBuffer();
            republish();
            am_set_group_changed(1);
            // am_settle_done stays false until am_settle_tick has run 60 times; a further child
            // arriving starts the count again.
            am_set_settle_count(60);
        }
        return;
    case 8:
        if (mod_adhoc_get_step() == kLobbyMainStep) hostLeave(8, mac);
        else if (!am_info.adhocmatchingEnd) am_set_error(0, 8, mod_adhoc_get_step(), mac, "adhocMatchingHostHandler");
        return;
    case 9: am_set_error(1, 9, 0, mac, "adhocMatchingHostHandler"); return;
    case 11: case 12: onData(event, mac, optLen, opt); return;
    case 13:
        am_parent_queue_all();
        // A data timeout drops the pending send; since the joined children were queued just
        // before, the next sender call starts over with them.
        am_info.childSending = 255;
        return;
    default: return;
    }
}

void adhocMatchingClientHandler(int, int event, u8* mac, int optLen, void* optp) {
    const u8* opt = static_cast<const u8*>(optp);
    if (!gRecord || !mac) return;
    int step = mod_adhoc_get_step();
    switch (event) {
    case 1: {
        if (optLen != kHelloOptSize || !opt) return;
        // Unless all rooms are shown, both consoles must have their open flag set.
        if (!gShowAll && !(opt[kPiOpen] && gRecord->hello[kPiOpen])) return;
        // Only a console whose group names it host is a room (clients say hello too).
        if (std::memcmp(opt + kPeerInfoSize + kGiHostMac, mac, 6) != 0) return;
        RoomList* l = a4p_roomlist_get();
        int i = a4p_roomlist_add(l, mac, opt);
        // A result of -2 or less stands for a room already listed: -5 is room 3, whose lifetime is
        // renewed. -1 matches neither branch and the hello is passed over.
        if (i <= -2) l->rooms[-i - 2].lifetime = kRoomLifetime;
        else if (i >= 0 && step == 3) {
            // Only a host heard while choosing a room sets the group shown.
            u8 g[kGroupInfoSize];
            std::memcpy(g, opt + kPeerInfoSize, kGroupInfoSize);
            if (a4p_groupinfo_sane(g)) std::memcpy(group(), g, kGroupInfoSize);
        }
        return;
    }
    case 3: case 10: {
        RoomList* l = a4p_roomlist_get();
        bool host = std::memcmp(mac, a4p_groupinfo_host_mac(), 6) == 0;
        // What a lost console means depends on the step. While choosing a room it just leaves the
        // list; in mode 17 or after the lobby the loss of any member is an error; in the lobby
        // only the host's is, since the host drops lost children itself.
        if (step == 3) {
            a4p_roomlist_delete(l, mac);
        } else if (gwbGameMode() == 17) {
            if (isMember(mac)) {
                if (host) a4p_roomlist_delete(l, mac);
                am_set_error(0, event, 0, mac, "adhocMatchingClientHandler");
            }
        } else if (step == kLobbyMainStep) {
            if (host) a4p_roomlist_delete(l, mac), am_set_error(0, event, kLobbyMainStep, mac, "adhocMatchingClientHandler");
        } else if (isMember(mac)) {
            am_set_error(0, event, step, mac, "adhocMatchingClientHandler");
        }
        return;
    }
    case 4:
        // A cancel with exactly 60 bytes is the reply to a settings request; any other is a
        // refusal.
        if (optLen == 60 && opt) {
            std::memcpy(gEnv, opt, 60);
            am_info.selectPending = 0;
        } else {
            am_set_error(0, 4, step, mac, "adhocMatchingClientHandler");
        }
        return;
    case 6: {
        u32 accepted = 0;
        if (optLen == kJoinOptSize && opt) std::memcpy(&accepted, opt + 12, 4);
        u8 g[kGroupInfoSize];
        if (accepted) std::memcpy(g, opt + 492, kGroupInfoSize);
        // The group copy is filled only when accepted is set, and the order of this test keeps an
        // unfilled one from being checked. Offset 492 is the 20-byte prefix plus the host's peer
        // block, so it depends on kPeerInfoSize.
        if (!accepted || !a4p_groupinfo_sane(g)) {
            if (optLen != kJoinOptSize) logf("adhoc: acceptance with a %d-byte option refused", optLen);
            pspcNetAdhocMatchingCancelTarget(gRecord->id, mac);
            return;
        }
        u32 number;
        std::memcpy(&number, opt, 4);
        gGroupNumber = s32(number & 0xFFF);
        std::memcpy(am_info.acceptWord, opt + 4, 8);
        std::memcpy(group(), g, kGroupInfoSize);
        am_set_host_mac(g + kGiHostMac);
        return;
    }
    case 7: gEstablished = 1; return;
    case 8: case 9: case 13: am_set_error(1, event, 0, mac, "adhocMatchingClientHandler"); return;
    case 11: case 12: onData(event, mac, optLen, opt); return;
    default: return;
    }
}
