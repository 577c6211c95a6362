#include "net/adhoc_game.h"

#include "console/kernel.h"
#include "console/log.h"
#include "football/play_stats.h"
#include "match/match_players.h"
#include "match/match_users.h"
#include "menu/menu_resources.h"
#include "menu/sample_menu.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/online_dialog.h"
#include "net/party_result.h"
#include "overlays/game/game.h"
#include "overlays/netlib/netlib.h"
#include "overlays/result/result_screen.h"
#include "overlays/netlib/netlib_match.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"
#include "runtime/sys_utils.h"
#include "screens/misc/result_menu.h"
#include "screens/setup/side_select.h"

#include <cstring>

namespace {
AdhocGameRecord gRecord{};
// The traffic's socket sits beside the matching's.
constexpr u16 kTrafficPortOffset = 16;
constexpr int kTrafficPeers = 4;
// The matching's keep-alive interval; the code is the control's lost link.
constexpr u32 kLinkLostMs = 5000;
constexpr u32 kLinkLostCode = 0x80410b03;
// A follower that never hears its host (gone before the first state, or a
// member past the traffic's peers) would play a match of its own and record
// its result, and a host that never hears a follower would play on against
// nobody: past this limit either is a lost link too.
constexpr u32 kFirstStateMs = 15000;
u32 gFirstFrameMs = 0;   // the match's first traffic frame
bool gFirstFrameSeen = false;
enum Lost { kLinked, kDialog, kEnded };
Lost gLost = kLinked;
// A party's match that ended linked and recorded has points to show.
bool gPointsDue = false;
bool gRecorded = false;   // the party's match result is in the records
bool gLostAfterFullTime = false;

bool zeroMac(const u8* m) {
    for (int i = 0; i < 6; ++i)
        if (m[i]) return false;
    return true;
}

}  // namespace

u32 adhMemberUserChoices(const AdhocMatchMember* m, int count, UserChoice out[kMatchUsers]) {
    u32 bad = 0;
    for (int n = 0; n < kMatchUsers; ++n) out[n] = UserChoice{};
    for (int n = 0; n < count && n < kMatchUsers; ++n) {
        const int side = m[n].side;
        const u8 slot = m[n].slot;
        // Squad order bytes index the 32 squad entries; a larger one is no player.
        const bool locked = side != 0 && slot < kSquadSlots;
        if (side != 0 && !locked && slot != 0xFF) bad |= 1u << n;
        out[n] = UserChoice{s8(side < 0 ? -1 : side > 0 ? 1 : 0), u8(locked ? 0 : 1), 0, 0, u8(locked ? slot : 0)};
    }
    return bad;
}

// The host's match has a user for every member at that member's controller
// number (the host 0, client k at k + 1) on the side the set-up gave it; the
// followers build the same users from the same set-up. In a split party's
// match the users are its two members, each with his own lock.
void adhMatchUsersFromMembers(int members, bool log) {
    AdhocMatchMember m[kMatchUsers] = {};
    char sides[kMatchUsers + 1] = {};
    int of[kMatchUsers];
    for (int n = 0; n < members && n < kMatchUsers; ++n) {
        of[n] = partyUserMember(n);
        m[n] = AdhocMatchMember{partyUserSide(n), of[n] < 0 ? u8(0xFF) : cselUserSlot(of[n])};
        sides[n] = m[n].side < 0 ? 'L' : m[n].side > 0 ? 'R' : '-';
    }
    UserChoice e[kMatchUsers];
    const u32 bad = adhMemberUserChoices(m, members, e);
    mchApplyUserChoices(e);
    if (!log) return;
    logf("net: match users by pad: %s", sides);
    for (int n = 0; n < members && n < kMatchUsers; ++n) {
        if (!e[n].choice) continue;
        const int side = e[n].choice < 0 ? 0 : 1;
        if (of[n] != n) logf("adhoc: user %d is member %d", n, of[n]);
        if (bad >> n & 1) logf("adhoc: user %d slot byte %u is no squad order byte: not locked", n, m[n].slot);
        if (e[n].switchMode == 0) logf("adhoc: user %d side %d locked to squad order %u", n, side, e[n].chosenSlot);
        else logf("adhoc: user %d side %d switches", n, side);
    }
}

AdhocGameRecord* mod_adhoc_game_record() { return &gRecord; }

void mod_adhoc_game_prepare() {
    AdhocGameRecord& r = gRecord;
    if (am_role == 1) {
        if (const u8* p = adhocMatchingGetPeerInfo()) std::memcpy(r.peerInfo, p, kGamePeerInfoSize);
        r.playerNo = 1;
        r.team = 2;
        std::memcpy(r.peerMac, a4p_groupinfo_child_mac(0), 6);
        return;
    }
    if (const u8* p = a4p_roomlist_peer_block(a4p_roomlist_index())) std::memcpy(r.peerInfo, p, kGamePeerInfoSize);
    switch (am_get_lobby_word()) {
    case 0: r.playerNo = 2, r.team = 1; break;
    case 1: r.playerNo = 3, r.team = 2; break;
    case 2: r.playerNo = 4, r.team = 1; break;
    default: break;
    }
    const u8* host = am_get_host_mac();
    std::memcpy(r.peerMac, zeroMac(host) ? a4p_groupinfo_host_mac() : host, 6);
}

int adhMatchTrafficBegin() {
    mod_adhoc_game_prepare();
    const bool host = am_role == 1;
    u8 macs[kTrafficPeers][6] = {};
    int role = host ? 1 : 2;
    // A split party's match is the console's pair's, run by its side-0 member.
    int peers = partyMatchPeers(macs, kTrafficPeers, &role);
    if (peers >= 0 && role == 0) return -1;
    if (peers < 0 && host) {
        peers = 0;
        const int clients = adhocMatchingGetClientNum();
        for (; peers < clients && peers < kTrafficPeers; ++peers) std::memcpy(macs[peers], a4p_groupinfo_child_mac(peers), 6);
        if (clients > kTrafficPeers) logf("net: %d clients, traffic with the first %d", clients, kTrafficPeers);
    } else if (peers < 0) {
        std::memcpy(macs[0], gRecord.peerMac, 6);
        peers = 1;
    }
    adhMatchUsersFromMembers(adhocMatchingGetClientNum() + 1, false);
    if (ovlGetAreaOverlay(kNloArea) != kNloOverlay) {
        ovlClearArea(kNloArea);
        ovlLoad(kNloOverlay);
    }
    const int r = nloMatchTrafficBegin(role, macs, peers, u16(adhocMatchingPort() + kTrafficPortOffset));
    if (r < 0) {
        logf("net: no traffic socket (%d): the match is played alone", r);
        return -1;
    }
    gLost = kLinked;
    gRecorded = false;
    gLostAfterFullTime = false;
    gFirstFrameSeen = false;
    sysNetSessionBegin(1, 0);
    logf("net: match traffic as %s with %d peer%s", role == 1 ? "host" : "follower", peers, peers == 1 ? "" : "s");
    return 0;
}

void adhMatchTrafficEnd() {
    if (!nloMatchRole()) return;
    // The peers still in their match must not take our silence for a loss.
    if (gLost == kLinked) logf("net: end-of-match notice to %d peer(s)", nloSendMatchEnd());
    gPointsDue = gLost == kLinked && gRecorded;
    const NloTrafficCounts& c = *nloTrafficCounts();
    logf("net: match traffic ended: states sent %u received %u, pads sent %u received %u, blocks sent %u received %u",
         c.statesSent, c.statesReceived, c.padsSent, c.padsReceived, c.blocksSent, c.blocksReceived);
    nloMatchTrafficEnd();
    sysNetSessionEnd();
}

void adhMatchEntered() { adhMatchUsersFromMembers(adhocMatchingGetClientNum() + 1, true); }

int adhMatchLinkLost() { return gLost != kLinked; }

int adhMatchTrafficFrame() {
    if (gLost != kLinked) return 0;
    // The result is taken while the engine that holds it is still in.
    if (!gRecorded && gwbGet()->run.matchOver && gwbGameMode() == GAME_MODE_PARTY) gRecorded = partyRecordMatch() != 0;
    const u32 now = u32(sceKernelGetSystemTimeWide() / 1000);
    if (!gFirstFrameSeen) gFirstFrameSeen = true, gFirstFrameMs = now;
    const bool early = now - gFirstFrameMs <= kFirstStateMs;
    const int peer = nloSilentPeer(now, kLinkLostMs), unheard = nloMatchRole() == 1 && !early ? nloUnheardPeer() : 0;
    if (peer) {
        logf("net: lost link: peer %d silent past %u ms at %u ms, code 0x%08x", peer, kLinkLostMs, now, kLinkLostCode);
    } else if (unheard) {
        logf("net: lost link: peer %d not heard within %u ms at %u ms, code 0x%08x", unheard, kFirstStateMs, now, kLinkLostCode);
    } else if (nloMatchRole() == 2 && nloTrafficCounts()->statesReceived == 0) {
        if (early) return 1;
        logf("net: lost link: no state from the host within %u ms at %u ms, code 0x%08x", kFirstStateMs, now, kLinkLostCode);
    } else {
        return 1;
    }
    // The match's heaps leave no room for a window: the match ends at once
    // and the menu shows the dialog. A match cut short counts for nobody; one
    // whose result already stands counts as this console knows it.
    gLostAfterFullTime = gmoFullTimeReached() != 0;
    if (!gLostAfterFullTime) {
        urecDisableCounting(1);
    } else {
        if (!gRecorded && gwbGameMode() == GAME_MODE_PARTY) gRecorded = partyRecordMatch() != 0;
        logf("net: the link was lost after full time: the match counts");
    }
    // A page up now would outlive the match's text lines it draws.
    if (resultStep() == kResultPageUp) rsoQuit();
    gwbGet()->run.matchOver = 1;
    gLost = kDialog;
    return 0;
}

int adhMatchLostAfterFullTime() { return gLost != kLinked && gLostAfterFullTime ? 1 : 0; }

int adhTakePointsDue() {
    const bool due = gPointsDue;
    gPointsDue = false;
    return due;
}

int adhAfterMatchStep() {
    if (gLost != kDialog) return 0;
    // The window's text needs the menu's fonts and pictures back.
    if (mnFontSetSwitch(0) != 1 || !mnSampleMenuPrepare()) return 1;
    if (!onlIsErrorDialogOpen()) {
        onlClearErrorAck();
        onlSetErrorCode(kLinkLostCode);
        char line[160];
        onlFormatErrorLine(onlErrorDialogMessage(), kLinkLostCode, line, sizeof line);
        logf("net: the lost-link dialog: %s", line);
    }
    if (onlErrorDialog() == 0) return 1;
    logf("net: the lost-link dialog is closed");
    gLost = kEnded;
    return 0;
}
