// The network library's session half over the wireless set-up's match
// traffic: requests done at the library's next tick, the lobby record, the
// session status before and after a match, the own member's state and the
// load point at which the consoles of a match wait for each other.
#include <cstdio>
#include <cstring>

#include "console/kernel.h"
#include "console/log.h"
#include "net/online.h"
#include "net/party_result.h"
#include "overlays/netlib/netlib.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_session_state.h"
#include "overlays/netlib/netlib_traffic.h"
#include "overlays/party/party.h"

namespace {

constexpr u32 kNoEntry = 0xffffffffu;
constexpr u32 kResendMs = 200;
constexpr int kGoCopies = 3;     // packets can be lost
constexpr int kMaxPeers = 7;
// A console that its host never lets go (or a host whose peers never come)
// loads alone after this long, as a peer heard from no more would.
constexpr u32 kLoadPointLimitMs = 15000;
constexpr u32 kLimitCode = kNloWaitLimitCode;

// What the entries hand out while the library is not resident.
NloSession gAbsent{};

NloSession* live() { return nloSessionLive(); }
NloSession& any() {
    NloSession* s = live();
    return s ? *s : gAbsent;
}
void post(NloSession* s) {
    if (s && s->requests < 0xffff) s->requests++;
}
u32 nowMs() { return nloNowMs(); }
u16 ownId() {
    const u16* m = static_cast<const u16*>(nloMemberRecord());
    return m ? m[0] : 0xffff;
}

void joinTable(NloSession* s) {
    s->memberTable[0] = ownId();
    s->memberCount = 1;
}

int sendPhase(int peer, u8 phase) {
    const u8 p[kNloLoadPointPacketSize] = {kNloLoadPointPacket, phase, 0, 0};
    return nloSendToPeer(peer, 0, p, sizeof p);
}

void pass(NloSession* s, const char* how) {
    s->loadPoint = 2;
    s->ownState = 2;
    logf("net: load point: %s after %u ms", how, nowMs() - s->loadSinceMs);
}

// The host asks every peer it can reach; the answers say who takes part.
void hostFrame(NloSession* s, u32 now, bool resend) {
    if (resend) {
        s->peersExpected = 0;
        for (int k = 1; k <= kMaxPeers; ++k)
            if (sendPhase(k, 1) >= 0) s->peersExpected |= u8(1u << k);
        s->loadSentMs = now;
    }
    if ((s->peersIn & s->peersExpected) != s->peersExpected) return;
    int peers = 0;
    for (int k = 1; k <= kMaxPeers; ++k)
        if (s->peersExpected & (1u << k)) {
            for (int n = 0; n < kGoCopies; ++n) sendPhase(k, 2);
            ++peers;
        }
    char how[40];
    std::snprintf(how, sizeof how, "%d peer%s in", peers, peers == 1 ? "" : "s");
    pass(s, how);
}

}  // namespace

void nloSessionTick() {
    NloSession* s = live();
    if (!s) return;
    s->requests = 0;
    if (s->prepared == 1) s->prepared = 2;
    if (s->lobby == 2) s->lobby = 0;
    if (s->result == 1) s->result = 2;
    if (s->startPosted && s->ownState) {
        s->ownState = 3;
        s->startPosted = 0;
    }
    if (s->viewMoving) {
        s->viewCovered = s->viewTarget;
        s->viewMoving = 0;
    }
}

int nloOwnMemberState(NloSession* s) {
    constexpr const char* kWhat = "member in the match";
    // Past the load point the member waits for its match start.
    if (s->ownState == 2) {
        if (nloWaitStep(&s->memberWait, kWhat, false, nowMs()) == kNloWaitLimit) {
            s->ownState = 3;
            s->startPosted = 0;
            s->errorCode = kNloWaitLimitCode;
        }
    } else if (s->memberWait.on) {
        nloWaitStep(&s->memberWait, kWhat, true, nowMs());
    }
    return s->ownState;
}

void nloNetTick() {}
void nloFrame() {}
s32 nloStepHookMatch() { return 0; }
s32 nloStepHookMenu() { return 0; }

// The lobby of the set-up is the wireless one: the library connects at once.
void nloStep3(s32, s32) { onlGoStep(4); }
void nloStep10(s32) { onlGoStep(11); }

void nloStart() {
    if (NloSession* s = live()) *s = NloSession{};
}

void nloSetScene(s32 scene) { any().scene = scene; }
s32 nloGetScene() { return any().scene; }
void nloViewSetup(s32) {}

// Connected when the wireless set-up has opened the match traffic to its peers.
s32 nloConnectPoll(s32, s32, s32, s32) {
    if (nloMatchRole() == 0) return -1;
    if (NloSession* s = live()) s->open = 1;
    return 1;
}

void nloSessionPost(u32) { post(live()); }

s32 nloSessionReady() { return any().status; }
void nloSessionSetNext(s32 status) {
    if (NloSession* s = live()) s->next = status;
}

s32 nloAfterMatchAgree() {
    NloSession* s = live();
    if (!s) return 1;
    const s32 r = pyoAfterMatchStep();
    if (r == 0) return 0;
    s->status = r == 2 ? 0 : partySplits() ? 4 : 2;
    logf("net: the members agreed on status %d after the match", s->status);
    return 1;
}

void nloSetSetupMode(s32 mode) { any().setupMode = mode; }
void nloSetupBegin() {}
void nloSetupEnter() {}

void nloMatchPrepare(u32) {
    NloSession* s = live();
    if (!s) return;
    joinTable(s);
    s->prepared = 1;
    post(s);
}
s32 nloMatchPrepareDone() {
    NloSession* s = live();
    return !s || s->prepared == 2 ? 1 : 0;
}
s32 nloMatchCheck() { return 0; }
void nloMatchCheckEnd() {}
void nloMatchSyncEnd() {}
void nloMatchSyncReset() {}
u32 nloLastErrorCode() { return any().errorCode; }
void nloClearError() { any().errorCode = 0; }
s32 nloRequestIdle() {
    NloSession* s = live();
    return !s || s->requests == 0 ? 1 : 0;
}

void nloMemberReset() {
    NloSession* s = live();
    if (!s) return;
    s->ownState = 0;
    s->startPosted = 0;
    s->memberWait = NloWait{};
    s->loadPoint = 0;
    s->memberCount = 0;
}
void nloMemberClose() { nloMemberReset(); }

u32 nloMemberLookup(const void* table, u32 memberId) {
    const NloSession* s = live();
    if (!s || table != s->memberTable) return kNoEntry;
    for (int i = 0; i < s->memberCount && i < kNloMembers; ++i)
        if (s->memberTable[i] == (memberId & 0xffff)) return s->memberTable[i];
    return kNoEntry;
}

// The match load begins with the member data just reset: the own member
// joins again and, with peers to meet, must wait at the load point.
void nloMatchLoadTick() {
    NloSession* s = live();
    if (!s || s->loadPoint != 0 || s->ownState != 0) return;
    joinTable(s);
    s->peersIn = s->peersExpected = 0;
    if (nloMatchRole() != 0) s->ownState = 1;
}

// Once a frame while the own member must wait: non-zero once every console
// of the match has come to the load point.
s32 nloMatchLoadReady(s32) {
    NloSession* s = live();
    if (!s || s->ownState != 1) return 1;
    const u32 now = nowMs();
    bool resend = now - s->loadSentMs >= kResendMs;
    if (s->loadPoint == 0) {
        s->loadPoint = 1;
        s->loadSinceMs = now;
        resend = true;
    }
    nloTrafficPoll();   // the load point's packets come through nloLoadPointTake
    if (s->loadPoint == 1 && now - s->loadSinceMs >= kLoadPointLimitMs) {
        s->errorCode = kLimitCode;
        s->loadPoint = 2;
        s->ownState = 2;
        logf("net: load point: given up after %u ms, code %u", now - s->loadSinceMs, kLimitCode);
        return 1;
    }
    if (s->loadPoint == 1 && nloMatchRole() == 1) {
        hostFrame(s, now, resend);
    } else if (s->loadPoint == 1 && resend) {
        sendPhase(1, 1);
        s->loadSentMs = now;
    }
    return s->loadPoint == 2 ? 1 : 0;
}

int nloLoadPointTake(int peer, const u8* p, int size) {
    NloSession* s = live();
    if (!s || !p || size < 1) return 0;
    if (p[0] != kNloLoadPointPacket) return s->loadPoint == 1 ? 1 : 0;
    if (size != kNloLoadPointPacketSize || peer < 1 || peer > kMaxPeers) return 1;
    if (nloMatchRole() == 1 && p[1] == 1) {
        if (s->loadPoint == 1) s->peersIn |= u8(1u << peer);
        else if (s->loadPoint == 2) sendPhase(peer, 2);   // its go was lost
    } else if (nloMatchRole() == 2 && p[1] == 2 && peer == 1 && s->loadPoint == 1) {
        pass(s, "the host's go");
    }
    return 1;
}

// The load point is behind once the match's files load; a console that gave
// up waiting still lets late peers go.
void nloMatchLoadDone() {
    NloSession* s = live();
    if (!s || s->loadPoint != 1) return;
    s->loadPoint = 2;
    s->ownState = 2;
}

void nloMatchEnterA() {}
void nloMatchEnterB() {}
void nloMatchEnterC() {}
void nloMatchLoadEnd() {}

void nloSessionMatchOver() {
    if (NloSession* s = live()) s->status = s->next;
}

// The match is loaded: the status of the match before it is spent.
void nloMatchLoadFinish() {
    NloSession* s = live();
    if (!s) return;
    s->status = 0;
    s->next = 0;
}

s32 nloSoundLoad() { return 0; }
void nloSetBusy(s32) {}
void nloSetMatchMode(s32) {}
void nloLeaveMatch() {}
void nloLobbyReturn() {}

// The lobby has shut once none of its requests is in flight.
s32 nloLobbyClosed() { return nloRequestIdle(); }

void nloLobbyRelease() {
    NloSession* s = live();
    if (!s) return;
    s->open = 0;
    if (s->lobby != 1) return;
    s->lobby = 2;
    post(s);
}

void* nloLobbyObject() {
    NloSession* s = live();
    return s && s->lobby ? s->lobbyRecord : nullptr;
}

void nloLobbyBegin() {
    NloSession* s = live();
    if (!s || s->lobby) return;
    std::memset(s->lobbyRecord, 0, sizeof s->lobbyRecord);
    std::memset(s->name, 0, sizeof s->name);
    s->lobby = 1;
}

s32 nloLobbyHasOwner() {
    const u8* r = static_cast<const u8*>(nloLobbyObject());
    u32 w = 0;
    if (r) std::memcpy(&w, r + 0x234, 4);
    return w != 0 ? 1 : 0;
}

char* nloLobbyNameBuffer() {
    NloSession* s = live();
    return s && s->lobby == 1 ? s->name : nullptr;
}
void nloLobbySetRole1() { any().lobbyRole = 1; }
void nloLobbySetRole2() { any().lobbyRole = 2; }
void nloLobbySetA(u32 value) { any().lobbyA = value; }
void nloLobbySetB(const void*) {}
void nloLobbySetC(const void*) {}
void nloLobbyCommitA() { post(live()); }
void nloLobbyCommitB() { post(live()); }
void nloLobbyCommitC() { post(live()); }

void nloMatchEndA() {}
void nloMatchEndB() {}
void nloFinishOutcome1() {}
void nloFinishOutcome3() {}
void nloFinishOutcome4() {}
void nloFinishOutcome5() {}
void* nloAllocTemp(s32, s32, s32 size) { return size >= 0 && size <= s32(sizeof gAbsent.temp) ? any().temp : nullptr; }
void nloUseTemp(void*) {}

u8 (&nloFrameBytes())[6] { return any().frameBytes; }
u8 (&nloMatchBytes())[40] { return any().matchBytes; }
u8 nloStatusBits() { return 0; }
u8 nloEndKind() { return 0; }
u8 nloOwnSide() { return 0; }
u32* nloFrameSource() { return &any().frameSource; }
u32* nloFrameTarget() { return &any().frameTarget; }
void* nloMemberTable() { return any().memberTable; }
