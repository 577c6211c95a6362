/*
 * Moves one block of data over PTP streams between a host and up to eight members, using
 * non-blocking calls that the caller repeats. The host listens and accepts a stream into each
 * member's slot, while a member opens one stream to the host; after that both run the same send
 * and receive loops. All progress sits in one global, so the order is apt_init, then connecting,
 * then setting the buffers, then apt_send and apt_recv until they return 1, and apt_close_all at
 * the end.
 */
#include "net/adhoc_ptp.h"

#include "console/log.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_trace.h"

namespace {

// On the host an index is a member's slot. On a member, index 0 of sent, recv, received and done
// belongs to the stream to the host.
struct Apt {
    u8 hostMac[6] = {};
    u8 members[8][6] = {};
    int count = 0, own = 0;
    u16 port = 0;
    int listen = -1, connect = -1;
    int peer[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int accepted = 0;
    const u8* send = nullptr;
    int sendSize = 0, sent[8] = {};
    u8* recv[8] = {};
    int recvSize = 0, received[8] = {};
    bool done[8] = {};
    int bufferSize = 0, backlog = 0, rexmtInterval = 0, rexmtCount = 0;
    bool connectOpened = false;
};

Apt a;

// The sockets a step pumps: the one to the host on a member, else one per member.
int socketCount() { return a.connect >= 0 ? 1 : 8; }
int& socketAt(int i) { return a.connect >= 0 ? a.connect : a.peer[i]; }

}  // namespace

void apt_init(const AptConfig* c) {
    // This forgets the socket handles of an earlier session, so apt_close_all has to run before a
    // second apt_init.
    a = Apt{};
    if (!c) return;
    if (c->hostMac) std::memcpy(a.hostMac, c->hostMac, 6);
    a.count = c->memberCount < 0 ? 0 : c->memberCount > 8 ? 8 : c->memberCount;
    for (int i = 0; i < a.count; ++i)
        if (c->memberMac[i]) std::memcpy(a.members[i], c->memberMac[i], 6);
    a.own = c->ownNumber;
    a.port = u16(c->port);
    a.bufferSize = c->bufferSize;
    a.backlog = c->backlog;
    a.rexmtInterval = c->rexmtInterval;
    a.rexmtCount = c->rexmtCount;
}

int apt_listen_accept(int* count) {
    if (a.listen < 0) {
        a.listen = sceNetAdhocPtpListen(a.hostMac, a.port, u32(a.bufferSize), u32(a.rexmtInterval), a.rexmtCount,
                                        a.backlog, 0);
        adhocDbgTrace(1, "sceNetAdhocPtpListen() port:%d ret:0x%08X\n", a.port, a.listen);
        // A failed listen goes back to -1 so that the next call tries to open it again.
        if (a.listen < 0) {
            int r = a.listen;
            a.listen = -1;
            return r;
        }
    }
    u8 mac[6];
    u16 port = 0;
    int s = sceNetAdhocPtpAccept(a.listen, mac, &port, 0, 1);
    if (count) *count = a.accepted;
    if (s == SCE_NET_ADHOC_ERROR_WOULD_BLOCK) return 0;
    if (s < 0) {
        adhocDbgTrace(1, "sceNetAdhocPtpAccept() failed:0x%08X\n", s);
        return s;
    }
    int client = -1;
    // A slot is free while its handle is negative, so a second stream from the same member finds
    // no slot and client stays -1.
    for (int i = 0; i < a.count; ++i)
        if (std::memcmp(a.members[i], mac, 6) == 0 && a.peer[i] < 0) client = i;
    if (client < 0) {
        // Not one of ours, or a second stream from one: closed at once.
        logf("adhoc: PTP connection from a non-member closed");
        sceNetAdhocPtpClose(s, 0);
        return 0;
    }
    a.peer[client] = s;
    a.accepted++;
    adhocDbgTrace(1, "apt_listen_accept() client:%d\n", client);
    if (count) *count = a.accepted;
    return 1;
}

int apt_connect() {
    if (!a.connectOpened) {
        // The own number starts at 1, so number 3 takes members[2]; a number outside 1 to count
        // falls back to the host's MAC.
        const u8* own = a.own >= 1 && a.own <= a.count ? a.members[a.own - 1] : a.hostMac;
        int s = sceNetAdhocPtpOpen(own, 0, a.hostMac, a.port, u32(a.bufferSize), u32(a.rexmtInterval), a.rexmtCount, 0);
        if (s < 0) return s;
        a.connect = s;
        // Later calls skip the open and keep polling the connect on this same socket.
        a.connectOpened = true;
    }
    int r = sceNetAdhocPtpConnect(a.connect, 0, 1);
    if (r == SCE_NET_ADHOC_ERROR_WOULD_BLOCK) return 0;
    if (r < 0) {
        adhocDbgTrace(1, "apt_connect(%d) failed:0x%08X\n", a.connect, r);
        return r;
    }
    adhocDbgTrace(1, "apt_connect() complete:%d\n", a.connect);
    return 1;
}

void apt_set_send(const void* data, int size) {
    // The pointer is kept and the bytes are not copied, so the data must stay in place until
    // apt_send returns 1.
    a.send = static_cast<const u8*>(data);
    a.sendSize = size < 0 ? 0 : size;
    std::memset(a.sent, 0, sizeof a.sent);
}

void apt_set_recv(void* shared, void* const* perPeer, int size) {
    a.recvSize = size < 0 ? 0 : size;
    // A shared buffer gives all eight slots the same address; otherwise perPeer must have eight
    // entries, and a null entry makes apt_recv skip that slot.
    for (int i = 0; i < 8; ++i) a.recv[i] = static_cast<u8*>(shared ? shared : perPeer ? perPeer[i] : nullptr);
    std::memset(a.received, 0, sizeof a.received);
    std::memset(a.done, 0, sizeof a.done);
}

int apt_send() {
    if (a.count == 0) return 0;
    bool behind = false;
    for (int i = 0; i < socketCount(); ++i) {
        int s = socketAt(i);
        if (s < 0 || a.sent[i] >= a.sendSize) continue;
        // A send may take part of the rest: with 1000 bytes and 400 taken, the next call offers
        // 600 from offset 400.
        int n = a.sendSize - a.sent[i];
        int r = sceNetAdhocPtpSend(s, a.send + a.sent[i], &n, 0, 1);
        if (r == SCE_NET_ADHOC_ERROR_WOULD_BLOCK) {
            behind = true;
            continue;
        }
        if (r < 0) return r;
        a.sent[i] += n;
        if (a.sent[i] >= a.sendSize) adhocDbgTrace(1, "apt_send(%d) peer/client[%d] finish\n", s, i);
        else behind = true;
    }
    if (behind) return 0;
    adhocDbgPrint("apt_send() complete.\n");
    return 1;
}

int apt_recv(u32* bits) {
    if (a.count == 0) return 0;
    bool all = true, some = false, closed = false;
    int lastError = 0;
    for (int i = 0; i < socketCount(); ++i) {
        int s = socketAt(i);
        if (s < 0) continue;
        if (a.done[i] || a.received[i] >= a.recvSize) {
            if (!a.done[i]) {
                a.done[i] = true;
                some = true;
                if (bits) *bits |= 1u << i;
                continue;
            }
            // A finished stream is still asked with a zero length, which reads no data but shows
            // whether the peer has gone.
            int n = 0;
            if (sceNetAdhocPtpRecv(s, nullptr, &n, 0, 1) == SCE_NET_ADHOC_ERROR_DISCONNECTED) closed = true;
            continue;
        }
        all = false;
        int n = a.recvSize - a.received[i];
        if (!a.recv[i]) continue;
        int r = sceNetAdhocPtpRecv(s, a.recv[i] + a.received[i], &n, 0, 1);
        if (r == SCE_NET_ADHOC_ERROR_WOULD_BLOCK) continue;
        if (r < 0) {
            lastError = r;
            continue;
        }
        a.received[i] += n;
        if (a.received[i] >= a.recvSize) {
            adhocDbgTrace(1, "apt_recv(%d) peer/client:%d finish.\n", s, i);
            a.done[i] = true;
            some = true;
            if (bits) *bits |= 1u << i;
        }
    }
    bool complete = true;
    for (int i = 0; i < socketCount(); ++i)
        if (socketAt(i) >= 0 && !a.done[i]) complete = false;
    // The all flag covers calls after everything has finished, and some covers the call in which
    // the last stream finishes.
    if (complete && (all || some)) {
        adhocDbgPrint("apt_recv() complete.\n");
        return 1;
    }
    // With bits the caller learns of single finished streams through 2; a disconnect gives 4, and
    // a receive error is returned just to callers without bits.
    if (some && bits) return 2;
    if (closed) return 4;
    return !bits && lastError ? lastError : 0;
}

void apt_close_peers(u32 mask) {
    for (int i = 0; i < 8; ++i)
        if ((mask & (1u << i)) && a.peer[i] >= 0) sceNetAdhocPtpClose(a.peer[i], 0), a.peer[i] = -1;
}

void apt_close_all() {
    if (a.listen >= 0) sceNetAdhocPtpClose(a.listen, 0), a.listen = -1;
    if (a.connect >= 0) sceNetAdhocPtpClose(a.connect, 0), a.connect = -1;
    a.connectOpened = false;
    apt_close_peers(0xFF);
}
