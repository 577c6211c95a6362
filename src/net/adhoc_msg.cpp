/*
 * Builds, sends and receives the set-up's messages, which start with a type and a size and are
 * sent from the one buffer in am_info. The host serves one child at a time: queueing raises a
 * child's update counter, a4p_SendtoAllChild starts one send, and am_recv_ack settles it so that
 * the next call can go on. A client uses the same state for its sends to the host. Received
 * messages have their sizes checked before am_recv_data hands them to the member list, the
 * barrier, the ready mask or the screens' own handlers.
 */
#include "net/adhoc_msg.h"

#include "net/adhoc_env.h"

#include "console/kernel.h"
#include "console/log.h"
#include "net/adhoc_group.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_trace.h"
#include "net/adhoc_wrap.h"
#include "net/setup_entries.h"
#include "overlays/competition/competition_adhoc.h"
#include "overlays/select1/select1_adhoc.h"
#include "screens/setup/side_select.h"

s32 am_role = 3;
s32 am_child_index = -1;
// childSending is 0 to 6 while a send to that child awaits its acknowledgement, 254 when the next
// send may start and 255 when nothing is left to send. It starts at 255 because a plain zero would
// mean child 0 is being served.
AmInfo am_info = [] {
    AmInfo a{};
    a.childSending = 255;
    return a;
}();

s32 adhocMatchingId();  // adhoc_match.cpp

namespace {

u8 gTargetMac[6], gHostMac[6], gChildMacs[7][6];
u8 gReadyMask = 0;
void (*gReadyCallback)() = nullptr;
u32 gMemberListWord = 0, gLobbyWord = 0;
s32 gGroupChanged = 0, gSettleCount = 0;
u8 gOvlByte = 0;
int gEight = 0;
u8 gChildPeer[7][416];
u32 gDropped = 0;

// Joins seconds and microseconds: 3 s and 250000 us give 3250. The value wraps after about 49
// days, so compare times by unsigned difference.
u32 msTime() {
    SceKernelSysClock c;
    sceKernelGetSystemTime(&c);
    u32 s = 0, us = 0;
    sceKernelSysClock2USec(&c, &s, &us);
    return s * 1000 + us / 1000;
}

std::function<int(const u8*, const u8*, int)> gSendHook;

// Takes the length from the header in the buffer, so the message must be complete before a send. A
// size below the header or above the buffer gives -1, which the callers treat like a failed send.
int sendBuffer(const u8* mac) {
    u32 size;
    std::memcpy(&size, am_info.buffer + 4, 4);
    if (size < 8 || size > kAmBufferSize) return -1;
    if (gSendHook) return gSendHook(mac, am_info.buffer, int(size));
    return pspcNetAdhocMatchingSendData(adhocMatchingId(), mac, int(size), am_info.buffer);
}

// Counts and logs a refused message; the caller still has to return.
void drop(const char* why, u32 type, int length) {
    gDropped++;
    logf("adhoc: message 0x%08X (%d bytes) dropped: %s", type, length, why);
}

// The least size of each type's payload; types the overlays take are only
// known to carry their header.
u32 minSize(u32 type) {
    switch (type) {
    case AMDT_MEMBERLIST: return 712;
    case AMDT_READYBIT: return 20;
    case AMDT_TEAMID: return 10;
    case AMDT_ALTERNATE: return 88;
    case AMDT_PAIR: return 40;
    case AMDT_SYNC: return 12;
    case AMDT_CURSORLOCK: return 12;
    case AMDT_TEAMSELECT: return 96;
    case AMDT_UNIFORM: return 32;
    case AMDT_ENVSET: return 72;
    case AMDT_PLAYERLOCK: return 60;
    case AMDT_CAREER: return 16;
    default: return 8;
    }
}

bool zero(const u8* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace

void am_set_send_hook(std::function<int(const u8*, const u8*, int)> hook) { gSendHook = std::move(hook); }

// The member index: 0 for the host, child index plus one for the others, so child 2 is member 3.
int am_get_own_index() { return am_role == 1 ? 0 : am_child_index + 1; }

// Prepares the state for a new session and closes the PDP sockets still open. The error record,
// the nickname, the buffer and the fallback group are kept.
void am_info_reset() {
    am_info.selectPending = 0;
    am_info.adhocmatchingEnd = 0;
    am_info.acceptWord[0] = am_info.acceptWord[1] = 0;
    for (s32& id : am_info.pdpId) {
        if (id > 0) pspcNetAdhocPdpDelete(id, 0);
        id = 0;
    }
    am_info.dataType = am_info.prevDataType = 0;
    std::memset(am_info.childUpdateIdx, 0, sizeof am_info.childUpdateIdx);
    std::memset(am_info.childSentIdx, 0, sizeof am_info.childSentIdx);
    std::memset(am_info.syncChild, 0, sizeof am_info.syncChild);
    am_info.sync = 0;
    am_info.childSending = 255;
}

// Wipes the whole structure, the error record and nickname included. Socket ids are forgotten
// without being deleted, which only am_info_reset does.
void am_info_clear() {
    am_info = AmInfo{};
    am_info.childSending = 255;
}

// Writes a 12-byte barrier message with the own member index, by which the host tells the senders
// apart. It only fills the buffer; sending is a separate call.
void am_make_sync() {
    std::memset(am_info.buffer, 0, 12);
    AmHeader h{AMDT_SYNC, 12};
    std::memcpy(am_info.buffer, &h, 8);
    s32 own = am_get_own_index();
    std::memcpy(am_info.buffer + 8, &own, 4);
}

// Sends the prepared buffer to the host. The type given here is only remembered for the
// acknowledgement; what the host sees is the header in the buffer. Any send still under way is
// aborted first.
int am_send_data(u32 type) {
    am_info.childSending = 0;
    pspcNetAdhocMatchingAbortSendData(adhocMatchingId(), gTargetMac);
    std::memcpy(gTargetMac, a4p_groupinfo_host_mac(), 6);
    // The acknowledgement can come before the send returns: the state is set first.
    u32 before = am_info.dataType;
    am_info.dataType = type;
    int r = sendBuffer(gTargetMac);
    // With no acknowledgement to come, the old type is put back and 254 allows another try.
    if (r < 0) {
        am_info.dataType = before;
        am_info.childSending = 254;
        am_set_error(0, r, mod_adhoc_get_step(), nullptr, "am_send_data");
        return r;
    }
    return 0;
}

// Starts a new round for the host: the pending send is aborted and the joined children are made
// due again.
void am_parent_send_begin() {
    if (am_role != 1) return;
    pspcNetAdhocMatchingAbortSendData(adhocMatchingId(), gTargetMac);
    am_info.childSending = 254;
    am_parent_queue_all();
}

// A child is due while its sent counter is below its update counter. Raising the counter twice
// before a send still costs only one message, since the sender catches up in one go.
void am_parent_queue_all() {
    const u8* g = a4p_groupinfo_get();
    for (int i = 0; i < 7; ++i)
        if (g[kGiJoined + i]) am_info.childUpdateIdx[i]++;
}

// Starts at most one send per call, so the caller repeats it until childSending is 255. Returns 1
// when a send has started, 0 when one is still pending or no child is due, and the error code on
// failure.
int a4p_SendtoAllChild(u32 type) {
    if (am_info.childSending != 254 && am_info.childSending != 255) return 0;
    const u8* g = a4p_groupinfo_get();
    int count = adhocMatchingGetClientNum();
    for (int i = 0; i < 7; ++i) {
        if (am_info.childSentIdx[i] >= am_info.childUpdateIdx[i] || !g[kGiJoined + i] || i >= count) continue;
        std::memcpy(gTargetMac, g + kGiChildMacs + 6 * i, 6);
        pspcNetAdhocMatchingAbortSendData(adhocMatchingId(), gTargetMac);
        u32 beforeType = am_info.dataType;
        s32 beforeSent = am_info.childSentIdx[i];
        u8 beforeSending = am_info.childSending;
        am_info.dataType = type;
        // Set to one below the target, so that the acknowledgement's increment reaches it. With
        // update 3 and sent 1, sent becomes 2 now and 3 on the acknowledgement. It is written
        // before the send because the acknowledgement may arrive during it.
        am_info.childSentIdx[i] = am_info.childUpdateIdx[i] - 1;
        am_info.childSending = u8(i);
        int r = sendBuffer(gTargetMac);
        if (r >= 0) return 1;
        am_info.dataType = beforeType;
        am_info.childSentIdx[i] = beforeSent;
        am_info.childSending = beforeSending;
        // A child still on its way into the session isn't an error in the lobby. Its counters are
        // back as they were, so it remains due for a later call.
        if (r == kMatchingNotEstablished && mod_adhoc_get_step() == kLobbyMainStep) continue;
        am_set_error(1, r, mod_adhoc_get_step(), gTargetMac, "a4p_SendtoAllChild");
        return r;
    }
    am_info.childSending = 255;
    return 0;
}

int am_parent_sendto_all_child(u32 type) {
    if (am_role != 1) return 2;
    int r = a4p_SendtoAllChild(type);
    // The failed send has already recorded the child's address; passing null here keeps it.
    if (r != 0 && r != 1) am_set_error(0, r, mod_adhoc_get_step(), nullptr, "am_parent_sendto_all_child");
    return am_info.childSending == 255 ? 2 : 0;
}

// For the host 254 only means that one child has been served and others may be due. A client has a
// single receiver, so either idle value will do.
int am_send_is_complete() {
    if (am_role == 1) return am_info.childSending == 255;
    return am_info.childSending == 254 || am_info.childSending == 255;
}

// Meant to be called repeatedly in the lobby. The buffer is rewritten only between sends, while
// the settle count goes down on each call, whatever the sender is doing.
int am_parent_send_memberlist() {
    if (am_info.childSending == 254 || am_info.childSending == 255) {
        u8 list[240];
        int len = sizeof list;
        if (pspcNetAdhocMatchingGetMembers(adhocMatchingId(), &len, list) >= 0 && len > 12) {
            AmHeader h{AMDT_MEMBERLIST, 712};
            std::memcpy(am_info.buffer, &h, 8);
            // This word ends up in the client's gMemberListWord, where 1 means that the game has
            // started; a lobby list leaves it 0.
            std::memset(am_info.buffer + 8, 0, 4);
            std::memcpy(am_info.buffer + 12, a4p_groupinfo_get(), kGroupInfoSize);
            if (am_role == 1) {
                int r = a4p_SendtoAllChild(AMDT_MEMBERLIST);
                if (r != 0 && r != 1) am_set_error(0, r, mod_adhoc_get_step(), nullptr, "am_parent_send_memberlist");
            }
        }
    }
    am_settle_tick();
    return 0;
}

void am_set_data_type(u32 type) { am_info.dataType = type; }

// An acknowledgement with no type on record is an error. For an ordinary message it completes the
// child's counter and frees the sender. The limit of 6 also keeps 254 and 255 from being used as
// an index.
void am_recv_ack() {
    am_info.lastDataTime = msTime();
    u32 t = am_info.dataType;
    if (t == 0) am_set_error(0, 9, 0, nullptr, "am_recv_ack");
    if (t && t != AMDT_RESERVED_3E && t != AMDT_BULK && t != AMDT_RESERVED_4C && am_info.childSending <= 6) {
        am_info.childSentIdx[am_info.childSending] += 1;
        am_info.childSending = 254;
    }
    if (t) am_info.prevDataType = t;
    // A bulk transfer gets an acknowledgement for more than one packet, so its type has to remain.
    if (t != AMDT_BULK) am_info.dataType = 0;
}

void am_recv_data(const u8* m, int length, const u8* mac) {
    am_info.lastDataTime = msTime();
    if (!m || length < 8) {
        drop("shorter than its header", 0, length);
        return;
    }
    u32 type, size;
    std::memcpy(&type, m, 4);
    std::memcpy(&size, m + 4, 4);
    if (type < AMDT_MEMBERLIST || type > AMDT_CAREER) return;
    u32 need = minSize(type);
    // Both the received length and the size in the header must cover the type's minimum, and the
    // size may not exceed what arrived. A member list of 700 received bytes is dropped, since 712
    // are needed. The reads below rely on this.
    if (u32(length) < need || size < need || size > u32(length)) {
        drop("length or size below the type's", type, length);
        return;
    }
    switch (type) {
    case AMDT_MEMBERLIST: {
        // The host takes no list from others. A client with a known host address accepts lists
        // from that address only.
        if (am_role == 1 || !mac || (!zero(gHostMac, 6) && std::memcmp(mac, gHostMac, 6) != 0)) {
            drop("member list not from the host", type, length);
            return;
        }
        u8 group[kGroupInfoSize];
        std::memcpy(group, m + 12, kGroupInfoSize);
        if (!zero(group, kGroupInfoSize) && !a4p_groupinfo_sane(group)) {
            drop("child count above 7", type, length);
            return;
        }
        std::memcpy(&gMemberListWord, m + 8, 4);
        // A group of zeros carries just the word: the word is stored and the present group stays.
        if (!zero(group, kGroupInfoSize)) {
            std::memcpy(a4p_groupinfo_get(), group, kGroupInfoSize);
            std::memcpy(gHostMac, group + kGiHostMac, 6);
            gGroupChanged = 1;
        }
        return;
    }
    case AMDT_READYBIT: {
        if (size != 20) return;
        u32 bit;
        std::memcpy(&bit, m + 8, 4);
        if (bit > 7) {
            drop("ready bit above 7", type, length);
            return;
        }
        // Bit 3 sets 0x08. A repeated message leaves the mask as it is but still runs the
        // callback.
        gReadyMask |= u8(1u << bit);
        if (gReadyCallback) gReadyCallback();
        return;
    }
    case AMDT_SYNC: adhoc_sync_update(m); return;
    case AMDT_TEAMID:
        adhocSetupMessage(type, m, mac);
        s1oAmReceiveTeamId(m);
        return;
    case AMDT_ALTERNATE: case AMDT_PAIR: case AMDT_CURSORLOCK: case AMDT_SIDESYNC: case AMDT_TEAMSELECT:
    case AMDT_UNIFORM: case AMDT_ENVSET: case AMDT_PLAYERLOCK: adhocSetupMessage(type, m, mac); return;
    case AMDT_OVL_3C: s1oAmReceive3C(m); return;
    case AMDT_OVL_42: s1oAmReceive42(m); return;
    case AMDT_OVL_4B: cpoAmReceive4B(m); return;
    case AMDT_OVL_4D: cpoAmReceive4D(m); return;
    case AMDT_CAREER: adhoc_career_data(m, int(size)); return;
    default: return;
    }
}

// On a client one message from the host opens the barrier. The host marks each sender's entry and
// opens it once there are as many marks as clients; a repeated message sets the same mark and
// isn't counted twice.
void adhoc_sync_update(const u8* m) {
    if (am_role != 1) {
        am_info.sync = 1;
        return;
    }
    if (!m) return;
    s32 index;
    std::memcpy(&index, m + 8, 4);
    if (index < 0 || index > 7) return;
    am_info.syncChild[index] = 1;
    int marks = 0;
    for (u8 s : am_info.syncChild) marks += s != 0;
    if (marks >= adhocMatchingGetClientNum()) am_info.sync = 1;
}

// Reading the barrier consumes it: the flag and the marks are cleared, so 1 is returned once per
// barrier.
int adhoc_sync_check() {
    if (!am_info.sync) return 0;
    am_info.sync = 0;
    std::memset(am_info.syncChild, 0, sizeof am_info.syncChild);
    return 1;
}

// Code 0 clears the record. Otherwise the newest error replaces the last, except that a null
// address leaves the earlier one in place.
void am_set_error(s32 kind, s32 code, s32 step, const u8* mac, const char*) {
    if (code == 0) {
        am_info.errKind = am_info.errCode = am_info.errStep = 0;
        std::memset(am_info.errMac, 0, 6);
        return;
    }
    am_info.errKind = kind;
    am_info.errCode = code;
    am_info.errStep = step;
    if (mac) std::memcpy(am_info.errMac, mac, 6);
}
s32 am_get_error_kind() { return am_info.errKind; }
s32 adhocMatchingGetErrorCode() { return am_info.errCode; }
s32 am_get_error_step() { return am_info.errStep; }

s32 am_get_group_changed() { return gGroupChanged; }
void am_set_group_changed(s32 v) { gGroupChanged = v; }
int am_settle_done() { return gSettleCount == 0; }
void am_settle_tick() {
    if (gSettleCount > 0) gSettleCount--;
}
void am_set_settle_count(s32 frames) { gSettleCount = frames; }
u8 am_get_ovl_byte() { return gOvlByte; }
u32 am_get_lobby_word() { return gLobbyWord; }
void am_set_lobby_word(u32 w) { gLobbyWord = w; }
u8* am_get_child_mac(int i) { return i >= 0 && i < 7 ? gChildMacs[i] : nullptr; }
void am_set_child_mac(int i, const u8* mac) {
    if (i >= 0 && i < 7 && mac) std::memcpy(gChildMacs[i], mac, 6);
}
u8* am_get_host_mac() { return gHostMac; }
void am_set_host_mac(const u8* mac) {
    if (mac) std::memcpy(gHostMac, mac, 6);
}
u8* am_get_target_mac() { return gTargetMac; }
void am_set_target_mac(const u8* mac) {
    if (mac) std::memcpy(gTargetMac, mac, 6);
}
int am_is_eight_members() { return gEight; }

namespace {
u32 gCameraPermission = 0;
}  // namespace
u32 am_camera_permission() { return gCameraPermission; }
void am_set_camera_permission(u32 word) { gCameraPermission = word; }
int am_camera_types_allowed() {
    // Eight-member sessions carry the host's permission in their settings block.
    if (am_is_eight_members()) return (adhocEnvWord(kEnvCameraWord) & kEnvCameraAllowed) ? 1 : 0;
    return am_camera_permission() == 1 ? 1 : 0;
}
void am_set_eight_members(int flag) { gEight = flag; }
u8 am_get_ready_mask() { return gReadyMask; }
void am_clear_ready_mask() { gReadyMask = 0; }
void am_set_ready_callback(void (*cb)()) { gReadyCallback = cb; }
u32 am_ms_time() { return msTime(); }
u32 am_get_memberlist_word() { return gMemberListWord; }
void am_clear_memberlist_word() { gMemberListWord = 0; }
u8* am_child_peer_block(int child) { return child >= 0 && child < 7 ? gChildPeer[child] : nullptr; }
u32 am_dropped() { return gDropped; }

// Returns the lowest slot on the side, or -1 when it is empty.
int am_find_side_slot(int right) {
    for (int n = 0; n < kCselUsers; ++n)
        if (cselSide(n) == (right ? 1 : -1)) return n;
    return -1;
}

// The leader is the first member on a side: with sides -1, 1, -1, 1 these are members 0 and 1. An
// empty side gives -1, which matches no member index.
int am_is_side_leader() {
    int own = am_get_own_index();
    return own == am_find_side_slot(0) || own == am_find_side_slot(1);
}

int am_own_side_left() { return cselSide(am_get_own_index()) == -1; }
// True for any side value other than -1, not just for 1.
int am_own_side_not_left() { return !am_own_side_left(); }
