/*
 * Carries a match between a host and up to four peers, telling incoming packets apart by their
 * first byte. On the host, nloRouteTraffic stores arriving pads in gPads, nloHostApplyPads gives
 * them to the match users, and nloHostTrafficFrame sends out events and, at intervals, the state.
 * A follower sends its pad with nloRelayPad and passes state packets to the nsy receivers.
 * nloMatchTrafficBegin sets peers, socket and role and clears what the last match left, so it
 * comes before the frame calls; nloMatchTrafficEnd undoes it.
 */
#include "overlays/netlib/netlib_match.h"

#include "console/kernel.h"
#include "console/log.h"
#include "gfx3d/model_passes.h"
#include "match/match_actors.h"
#include "match/match_host.h"
#include "match/match_users.h"
#include "matchview/motion.h"
#include "net/adhoc_msg.h"
#include "net/block_transfer.h"
#include "net/match_sync.h"
#include "net/online.h"
#include "net/party_result.h"
#include "overlays/game/game.h"
#include "overlays/game/game_blocks.h"
#include "overlays/game/game_net_input.h"
#include "overlays/netlib/netlib_pause.h"
#include "overlays/netlib/netlib_result.h"
#include "overlays/netlib/netlib_session.h"
#include "overlays/netlib/netlib_traffic.h"
#include "players/match_rate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// Every packet on the match traffic is told apart by its first byte alone.
constexpr u8 kTrafficKinds[] = {kNloStatePacket,    kNloPadPacket,      0xE3,           kNloState2Packet,
                                kNloState3Packet,   kNloState4Packet,   kNloSettingsPacket, kNloPeerBytePacket,
                                kNloEndPacket,      kNloPausePacket,    kNloFlowPacket};
// Evaluated by the compiler for the static_assert below. Only kinds listed in kTrafficKinds are
// compared, so a new packet kind must be added there to be checked.
constexpr bool distinctKinds() {
    for (size_t i = 0; i < std::size(kTrafficKinds); ++i)
        for (size_t j = i + 1; j < std::size(kTrafficKinds); ++j)
            if (kTrafficKinds[i] == kTrafficKinds[j]) return false;
    return true;
}
static_assert(distinctKinds(), "two kinds of match packet share a first byte");

struct Pad {
    bool seen = false;
    u16 buttons = 0;
    u8 x = 128, y = 128;
};
// Indexed by peer number, 1 to 4, so slot 0 stays unused.
Pad gPads[5];
u32 gSequence = 0;
int gSinceSent = 0;
int gRole = 0;
u32 gEventsSent = 0;
NloSyncFlags gFlags{};
NloInputRecord gInput{}, gInputLink{};
const NloInputRecord* gCurrent = nullptr;
int gLastPadPeer = 0;
NloTrafficCounts gCounts{};
u32 gHeardMs[5] = {};   // when each peer was last heard, 0 never
bool gEnded[5] = {};    // the peer's end-of-match notice has come
// Copies of the notice sent, against a lost packet or two.
constexpr int kEndCopies = 3;
u32 gStateMs = 0;
struct MemberState {
    u32 id;
    int state;
};
MemberState gMemberStates[8] = {};
int gMemberStateCount = 0;        // when the last state packet came, 0 never
// Every this many state packets both ends log the ball, so two logs can be
// laid side by side.
constexpr u32 kBallSampleEvery = 30;

void logBall(const char* who, u32 sequence) {
    if (sequence == 0 || sequence % kBallSampleEvery) return;
    if (const BallState* b = balGet()) logf("net: %s state %u ball %.1f %.1f", who, sequence, b->x, b->z);
}

// The receiver's scales, inverted: fine v x 256 / 100, quarter v x 64 / 100.
s16 fine(f32 v) { return s16(std::clamp(std::lround(v * 100.0f / 256.0f), -32768L, 32767L)); }
// Both scales clamp, so a far value sticks at the 16-bit limit instead of wrapping to the other
// sign. 64.0 becomes 100 here, in steps of 0.64, while fine() needs 256.0 for 100, in steps of
// 2.56.
s16 quarter(f32 v) { return s16(std::clamp(std::lround(v * 100.0f / 64.0f), -32768L, 32767L)); }
void put16(u8* p, s16 v) { std::memcpy(p, &v, 2); }
void putU16(u8* p, u16 v) { std::memcpy(p, &v, 2); }

// The engine's movement per frame on the x and z axes.
void speedOf(const MatchActor& a, f32* x, f32* z) {
    // 65536 direction units make a full turn. Taking off 16384, a quarter turn, makes the second
    // cosine a sine: with runDir 16384, x is about 0 and z the full length.
    constexpr f32 kTurn = 6.283185307f / 65536.0f;
    f32 len = mchFrameFactor() * f32(a.runSpeed) / 256.0f;
    *x = len * std::cos(f32(a.runDir) * kTurn);
    *z = len * std::cos(f32(u16(a.runDir - 16384)) * kTurn);
}

void writeBall(u8* b) {
    std::memset(b, 0, 32);
    u32 steps = mchGetStepCount();
    std::memcpy(b, &steps, 4);
    b[30] = 255;  // no pending actor
    BallState* ball = balGet();
    if (!ball) {
        b[25] = 255;  // no ball data
        return;
    }
    std::memcpy(b + 4, &ball->speed, 4);
    std::memcpy(b + 8, &ball->vertSpeed, 4);
    put16(b + 12, fine(ball->x));
    put16(b + 14, fine(ball->y));
    put16(b + 16, fine(ball->z));
    put16(b + 18, s16(ball->words[0]));
    putU16(b + 20, ball->dir);
    // 255 in this byte already means no ball data, so a real state of 255 goes out as 254.
    b[25] = ball->state == 255 ? 254 : ball->state;
}

// Writes one array per field, each with room for 23 actors. The last runs from 278 to 300, which
// gives the 301 bytes; with more actors the arrays would overlap. A missing actor keeps its zeros.
void writeActors(u8* a) {
    std::memset(a, 0, 301);
    for (int i = 0; i < kNsyActors; ++i) {
        const MatchActor* m = mchActor(u32(i));
        if (!m) continue;
        const MotionController* c = m->controller.get();
        u16 motion = c && c->motion < kMotionCount ? c->motion : 0;
        putU16(a + 2 * i, motion);
        a[46 + i] = c ? u8(std::clamp(c->frame, 0.0f, 255.0f)) : 0;
        put16(a + 70 + 2 * i, fine(m->pos[2]));
        put16(a + 116 + 2 * i, fine(m->pos[0]));
        // This axis is negated and squeezed into one byte: -256 gives 100, positive values give 0,
        // and anything beyond about -652 stays at 255.
        a[162 + i] = u8(std::clamp(std::lround(-m->pos[1] * 100.0f / 256.0f), 0L, 255L));
        f32 sx, sz;
        speedOf(*m, &sx, &sz);
        put16(a + 186 + 2 * i, quarter(sx));
        put16(a + 232 + 2 * i, quarter(sz));
        a[278 + i] = u8(m->facing >> 8);
    }
}

}  // namespace

// Fills a zeroed buffer at fixed offsets, with the 32-byte ball block at 72 and the actors right
// behind it at 104. writeBall and writeActors clear their own ranges first, so nothing may be put
// there before they run.
int nloBuildState1(u8* out, int cap, u32 sequence) {
    if (!out || cap < kNsyState1Size) return 0;
    std::memset(out, 0, kNsyState1Size);
    out[0] = kNloStatePacket;
    std::memcpy(out + 4, &sequence, 4);
    for (int u = 0; u < 8; ++u) {
        u8 actor = mchGetUserActor(u);
        out[8 + u] = actor <= 22 ? actor : 255;
    }
    for (int i = 0; i < kNsyActors; ++i)
        if (const MatchActor* m = mchActor(u32(i))) {
            out[16 + i] = m->actionState;
            out[39 + i] = u8(m->actionCounter);
        }
    const u8 holder = mchRun()->ballHolder;
    out[71] = holder <= 22 ? holder : 255;  // a follower's held ball goes with the host's holder
    writeBall(out + 72);
    writeActors(out + 104);
    nsyWriteCourse(out);
    return kNsyState1Size;
}

// gEventsSent is a cursor into the engine's event log. With the cursor at 10 and the end at 12,
// events 10 and 11 go out, and two seen followers make that up to 4 blocks. The cursor also moves
// past events while no peer has been seen.
int nloHostSendEvents() {
    if (!gmoEngineResident()) return 0;
    const u32 end = gmoEvEnd();
    if (end < gEventsSent) gEventsSent = 0;  // a new match's log
    int placed = 0;
    for (; gEventsSent < end; ++gEventsSent) {
        const u8* ev = gmoEvData(gEventsSent);
        if (!ev) continue;
        u8 b[kGmoEventBlockSize] = {kGmoEventBlockKind, 0, 0, kGmoEventBlock};
        std::memcpy(b + 4, ev, 16);
        // A peer that never relayed a pad would hold its block, and every
        // block behind it, in the table for good.
        for (int k = 1; k <= 4; ++k)
            if (gPads[k].seen) placed += nbxPlace(k, b, sizeof b) >= 0;
    }
    gCounts.blocksSent += u32(placed);
    return placed;
}

int nloHostTrafficFrame() {
    nloHostSendEvents();
    nbxSendNext();   // the oldest block not yet acknowledged, again
    // Only the state packet waits for the interval; the block calls above run every frame. With an
    // interval of 3, two frames return 0 and the third sends.
    if (++gSinceSent < nsyInterval()) return 0;
    gSinceSent = 0;
    u8 p[kNsyState1Size];
    // The increment comes first, so the first packet after a reset has sequence 1. The number
    // advances even when no peer is reached.
    nloBuildState1(p, sizeof p, ++gSequence);
    int sent = 0;
    for (int k = 1; k <= 4; ++k) sent += nloSendToPeer(k, 0, p, sizeof p) >= 0;
    if (sent) {
        gCounts.statesSent++;
        logBall("sent", gSequence);
    }
    return sent;
}

int nloRelayPad(u16 buttons, u8 stickX, u8 stickY) {
    // nloRouteTraffic reads the buttons at 4 and the stick at 6 and 7, so the two layouts must
    // change together.
    u8 p[kNloPadPacketSize] = {kNloPadPacket, 0, 0, 0, 0, 0, stickX, stickY};
    putU16(p + 4, buttons);
    const int r = nloSendToPeer(1, 0, p, sizeof p);
    if (r >= 0) gCounts.padsSent++;
    nbxSendNext();   // this console's asks to the host, until acknowledged
    return r;
}

bool nloPeerPad(int peer, u16* buttons, u8* stickX, u8* stickY) {
    if (peer < 1 || peer > 4 || !gPads[peer].seen) return false;
    if (buttons) *buttons = gPads[peer].buttons;
    if (stickX) *stickX = gPads[peer].x;
    if (stickY) *stickY = gPads[peer].y;
    return true;
}

void nloRouteTraffic(int peer, const u8* p, int size) {
    if (!p || size < 1 || peer < 1 || peer > 4) return;
    // Packets taken here do not mark the peer as heard, while flow packets, tried after the time
    // is stored, do. The order therefore decides what nloSilentPeer and nloUnheardPeer see.
    if (nloLoadPointTake(peer, p, size)) return;
    // The low bit is forced on so that a real time is never 0, which stands for never heard.
    gHeardMs[peer] = u32(sceKernelGetSystemTimeWide() / 1000) | 1;
    if (nloFlowTake(peer, p, size)) return;
    // The receivers check the packets themselves.
    if (p[0] == kNloStatePacket || (p[0] >= kNloState2Packet && p[0] <= kNloState4Packet))
        gStateMs = gHeardMs[peer];
    if (p[0] == kNloStatePacket) {
        // The receiver can turn a packet down, so it counts as received only if the arrival count
        // has moved.
        const u32 before = u32(nsyArrival()->count);
        nsyReceiveState(peer, p, size);
        if (u32(nsyArrival()->count) != before) {
            gCounts.statesReceived++;
            logBall("received", nsyArrival()->sequence);
        }
    } else if (p[0] == kNloState2Packet) {
        nsyReceiveState2(peer, p, size);
    } else if (p[0] == kNloState3Packet) {
        nsyReceiveState3(peer, p, size);
    } else if (p[0] == kNloState4Packet) {
        nsyReceiveState4(peer, p, size);
    } else if (p[0] == kNloSettingsPacket) {
        nsyReceiveSettings(peer, p, size);
    } else if (p[0] == kNloPeerBytePacket) {
        nsyReceivePeerByte(peer, p, size);
    } else if (p[0] == kNloEndPacket) {
        // Later copies of the notice stop here, so it is logged once.
        if (size != kNloEndPacketSize || gEnded[peer]) return;
        gEnded[peer] = true;
        logf("net: peer %d ended its match", peer);
    } else if (p[0] == kNloPausePacket) {
        nloPauseTake(peer, p, size);
    } else if (p[0] == kNloPadPacket) {
        if (size != kNloPadPacketSize) return;
        Pad& d = gPads[peer];
        if (!d.seen) logf("net: first pad from peer %d", peer);
        d.seen = true;
        std::memcpy(&d.buttons, p + 4, 2);
        d.x = p[6];
        d.y = p[7];
        gLastPadPeer = peer;
        gCounts.padsReceived++;
    } else if (nbxReceive(peer, p, size)) {
        gCounts.blocksReceived++;
    }
}

void nloSetMatchRole(int role) {
    gRole = role >= 0 && role <= 2 ? role : 0;
    gFlags.status = u8(gRole ? gFlags.status | 2 : gFlags.status & ~2);
    // In a network session the players' models are posed and drawn only
    // while the library has a match up.
    mdiSetMatchValue(gRole ? 1 : 0);
}

NloSyncFlags* nloSyncFlags() { return &gFlags; }
int nloSideActs(int) { return gRole != 0; }
// Stops at 255, as wrapping to 0 would look like no mismatch.
void nloStateMismatch(int) {
    if (gFlags.mismatches < 255) gFlags.mismatches++;
}
const NloInputRecord* nloCurrentInput() { return gCurrent; }

// A peer's stored pad is applied every frame, even when no new packet came. Users of a peer not
// yet seen are left alone and not counted.
int nloHostApplyPads(u16 ownButtons, u8 ownX, u8 ownY) {
    int given = 0;
    gCurrent = nullptr;
    for (int u = 0; u < kMatchUsers; ++u) {
        const u8 pad = mchGetUserPad(u);
        if (pad == 0) {
            gmoSetUserPad(u, ownButtons, ownX, ownY);
            given++;
        } else if (pad >= 1 && pad <= 4 && gPads[pad].seen) {
            gmoSetUserPad(u, gPads[pad].buttons, gPads[pad].x, gPads[pad].y);
            given++;
            // The first user driven by the peer whose pad arrived last becomes the current input.
            // The records have static storage, so the pointer stays valid after the return.
            if (pad == gLastPadPeer && !gCurrent) {
                gInputLink = {u8(u), u16(pad), nullptr};
                gInput = {u8(u), u16(pad), &gInputLink};
                gCurrent = &gInput;
            }
        }
    }
    // Without a new pad packet the next call then leaves nloCurrentInput null, though old pads are
    // still applied.
    gLastPadPeer = 0;
    return given;
}
int nloMatchRole() { return gRole; }

int nloConsoleSide() {
    if (!gRole) return 0;
    if (onlIsOnline()) return nloOwnSide() & 1;
    // Every console builds the same users from the set-up; its own is its member's.
    const int own = am_get_own_index();
    for (int u = 0; u < kMatchUsers; ++u)
        if (partyUserMember(u) == own) {
            const u8 side = mchUser(u) ? mchUser(u)->side : 255;
            return side < 2 ? side : -1;
        }
    return -1;
}

int nloPeerSide(int peer) {
    if (peer < 1 || peer > 4) return -1;
    for (int u = 0; u < kMatchUsers; ++u)
        if (const MatchUser* m = mchUser(u); m && m->pad == peer && m->side < 2) return m->side;
    return -1;
}

// Keeps the role and rebuilds the status bit from it, so the role must be set before this runs.
// The traffic counts survive too; nloMatchTrafficBegin clears them.
void nloMatchTrafficReset() {
    for (Pad& p : gPads) p = {};
    gSequence = 0;
    gSinceSent = 0;
    gEventsSent = 0;
    gFlags = NloSyncFlags{};
    gFlags.status = u8(gRole ? 2 : 0);
    gCurrent = nullptr;
    gLastPadPeer = 0;
    for (u32& t : gHeardMs) t = 0;
    for (bool& e : gEnded) e = false;
    gStateMs = 0;
}

// With eight members held a new id is ignored, while known ones can still change.
void nloSetMemberState(u32 memberId, int state) {
    for (int i = 0; i < gMemberStateCount; ++i)
        if (gMemberStates[i].id == memberId) {
            gMemberStates[i].state = state;
            return;
        }
    if (gMemberStateCount < 8) gMemberStates[gMemberStateCount++] = {memberId, state};
}
int nloMemberStateOf(u32 memberId) {
    for (int i = 0; i < gMemberStateCount; ++i)
        if (gMemberStates[i].id == memberId) return gMemberStates[i].state;
    return 0;
}
void nloMemberStatesClear() { gMemberStateCount = 0; }

u32 nloMsSinceState() {
    if (!gStateMs) return 0;
    // Undoes the forced low bit. A packet at 1000 is stored as 1001, and asking within the same
    // millisecond would otherwise wrap to over four billion instead of giving 0.
    return u32(sceKernelGetSystemTimeWide() / 1000) - (gStateMs & ~1u);
}
int nloFrameRate() { return nsyLogicRate(); }

int nloMatchTrafficBegin(int role, const u8 (*macs)[6], int peers, u16 port) {
    // Peers beyond the given count get a null address, so none is left from an earlier match.
    for (int k = 1; k <= 4; ++k) nloSetPeerMac(k, macs && k <= peers ? macs[k - 1] : nullptr);
    const int socket = nloTrafficOpen(port);
    if (socket <= 0) {
        for (int k = 1; k <= 4; ++k) nloSetPeerMac(k, nullptr);
        return socket < 0 ? socket : -1;
    }
    nloSetMatchRole(role);
    nloMatchTrafficReset();
    gCounts = {};
    nsyDriftClear();
    nsyClearFirstPacket();   // each match's first packet under the fade snaps and is reported
    nsyCourseClear();
    nsyTouchClear();
    nsyRemoteClear();
    nsyReset(0);             // last match's arrival counts and ball correction go
    nloPauseClear();
    return socket;
}

int nloSilentPeer(u32 nowMs, u32 limitMs) {
    for (int k = 1; k <= 4; ++k)
        if (gHeardMs[k] && !gEnded[k] && nowMs - gHeardMs[k] > limitMs) return k;
    return 0;
}

int nloUnheardPeer() {
    for (int k = 1; k <= 4; ++k)
        if (nloPeerKnown(k) && !gHeardMs[k] && !gEnded[k]) return k;
    return 0;
}

int nloSendMatchEnd() {
    const u8 p[kNloEndPacketSize] = {kNloEndPacket, 0, 0, 0};
    int reached = 0;
    for (int k = 1; k <= 4; ++k) {
        bool sent = false;
        // The send stands before the || so that all copies go out; the other way round, the first
        // success would skip the rest. A peer counts once however many copies left.
        for (int n = 0; n < kEndCopies; ++n) sent = nloSendToPeer(k, 0, p, sizeof p) >= 0 || sent;
        reached += sent;
    }
    return reached;
}

int nloPeerEnded(int peer) { return peer >= 1 && peer <= 4 && gEnded[peer] ? 1 : 0; }

// The role is cleared first because the reset derives the status bit from it.
void nloMatchTrafficEnd() {
    nloSetMatchRole(0);
    nloMatchTrafficReset();
    nloTrafficOpen(0);
    for (int k = 1; k <= 4; ++k) nloSetPeerMac(k, nullptr);
}

const NloTrafficCounts* nloTrafficCounts() { return &gCounts; }
