/*
 * Keeps a MAC address for each of peers 1 to 4 and moves match packets between them and one PDP
 * socket. Sending looks up the peer's address, while polling turns a sender's address back into a
 * peer number before routing the packet on. Addresses, socket and port are shared state, so the
 * socket must be open and the peers set before traffic flows. The time scales, curves and jitter
 * mode use none of that state.
 */
#include "overlays/netlib/netlib_traffic.h"

#include "console/codemap.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_wrap.h"
#include "net/block_transfer.h"
#include "overlays/netlib/netlib_match.h"

#include <cstring>

namespace {
// Peers count from 1, so row 0 stays unused.
u8 gPeers[5][6] = {};
int gSocket = -1;
u16 gPort = 0;
std::function<int(int, const u8*, int)> gHook;
}  // namespace

void nloSetSendHook(std::function<int(int, const u8*, int)> hook) { gHook = std::move(hook); }

void nloSetPeerMac(int peer, const u8* mac) {
    if (peer < 1 || peer > 4) return;
    if (mac) std::memcpy(gPeers[peer], mac, 6);
    else std::memset(gPeers[peer], 0, 6);
}

int nloPeerKnown(int peer) {
    if (peer < 1 || peer > 4) return 0;
    for (u8 b : gPeers[peer])
        if (b) return 1;
    return 0;
}

int nloTrafficOpen(u16 port) {
    // The wrappers carry the traffic over internet sockets in that mode, as the set-up's.
    if (gSocket > 0) pspcNetAdhocPdpDelete(gSocket, 0), gSocket = -1;
    if (!port) return 0;
    u8 mac[6];
    pspcOwnMac(mac);
    gSocket = pspcNetAdhocPdpCreate(mac, port, 4096, 0);
    gPort = port;
    return gSocket;
}

int nloSendToPeer(int peer, int, const void* data, int size) {
    // The hook comes before the checks, so with one set neither the peer's range nor the socket
    // matters.
    if (gHook) return gHook(peer, static_cast<const u8*>(data), size);
    if (peer < 1 || peer > 4 || gSocket <= 0 || !netadhoc::instanceOf(gPeers[peer])) return -1;
    return sceSendTo(gSocket, gPeers[peer], gPort, data, u32(size), 0, 1);
}

void nloTrafficPoll() {
    if (gSocket <= 0) return;
    u8 buf[2048], mac[6];
    u16 port;
    for (int n = 0; n < 64; ++n) {
        // The receive call takes the buffer's room in size and writes the packet's length back, so
        // it is set anew each round.
        int size = sizeof buf;
        if (pspcNetAdhocPdpRecv(gSocket, mac, &port, buf, &size, 0, 1) < 0) return;
        int peer = 0;
        for (int k = 1; k <= 4; ++k)
            if (std::memcmp(gPeers[k], mac, 6) == 0) peer = k;
        if (peer) nloRouteTraffic(peer, buf, size);
    }
}

void nloReadBlock(int peer, const u8* p, int size) {
    using Reader = int(int, const u8*, int);
    // The guard ends the walk after 1000 nodes should the links form a loop.
    for (u32 n = nbxHandlerHead(0), guard = 0; n && guard < 1000; ++guard) {
        const u32* node = mem::ptr<u32>(n);
        // List 0 also holds the match start's handlers of another kind: a
        // registered callback that is no reader is skipped, while an address
        // nothing is registered at still goes through the logging lookup.
        const bool reader = codemap::is<Reader>(node[0]);
        if (reader || !codemap::isRegistered(node[0]))
            if (Reader* f = codemap::lookup<Reader>(node[0])) f(peer, p, size);
        n = node[2];
    }
}

namespace {
int gJitter = 0;
f32 gScale[3] = {1, 1, 1};
}  // namespace

f32 nloTimeScale(int index) { return index >= 0 && index < 3 ? gScale[index] : 1.0f; }
void nloSetTimeScale(int index, f32 value) {
    if (index >= 0 && index < 3 && value > 0) gScale[index] = value;
}

void nloCurveEval(NloCurve* c, int, int kind, f32 parameter, f32 interval) {
    if (!c) return;
    f32 t = interval > 0 ? parameter / interval : 1.0f;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    // With from 0, to 10 and t 0.25, kind 3 gives 0.0625 * 2.5 = 0.156, so a result of about 1.56.
    if (kind == 3) t = t * t * (3 - 2 * t);
    else if (kind != 2) t = 1;
    c->result = c->from + (c->to - c->from) * t;
}

int nloJitterIndex() { return gJitter; }
void nloSetJitterIndex(int mode) {
    if (mode >= 0 && mode <= 2) gJitter = mode;
}
