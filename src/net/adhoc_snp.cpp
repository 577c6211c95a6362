// Own matching over one PDP socket: snp packets, a 16-peer table, a resend
// slot and sequences per peer, keep-alives and time-outs for every peer.
#include "net/adhoc_snp_internal.h"

#include "console/log.h"
#include "net/adhoc_trace.h"

#include <vector>

namespace {

constexpr s32 kErrNotCreated = s32(0x80410807), kErrCreated = s32(0x80410809), kErrRunning = s32(0x8041080A),
              kErrNotRunning = s32(0x8041080B), kErrConnecting = s32(0x80410806), kErrSessionExists = s32(0x80410811),
              kErrInitTwice = s32(0x80410812), kErrNotInit = s32(0x80410813), kErrRecvSocket = s32(0x80410814);
// Half a second between runs of keepAlive, and so also the interval at which unacknowledged
// requests are repeated.
constexpr u64 kTickUs = 500000;
const u8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The one request to a peer that still waits for its acknowledgement. The whole packet is kept, so
// a repeat goes out with the same sequence number.
struct Slot {
    bool used = false;
    u32 command = 0, seq = 0;
    std::vector<u8> packet;
};

// One table entry per remote MAC. Entries are made by the first valid packet from a peer and
// outlive a cancelled handshake, until keepAlive finds them silent for too long.
struct Peer {
    u16 inUse = 0, state = 0;
    s32 hellos = 0;
    u64 lastSeen = 0;
    u8 mac[6] = {};
    u16 port = 0;
    // Number of keep-alive intervals of silence before the next keep-alive is due; a valid packet
    // from the peer sets it back to 1.
    u32 multiplier = 1;
    // txSeq is shared by all requests to this peer and is raised before use, so the first number
    // is 1. That leaves 0 in pendingData free to mean that no data is waiting.
    u32 txSeq = 0, rxDataSeq = 0, pendingData = 0;
    Slot resend;
};

struct Event {
    int event;
    u8 mac[6];
    std::vector<u8> opt;
};

struct Snp {
    bool inited = false, created = false, started = false, running = false;
    int mode = 0, maxMembers = 0, retries = 0;
    u16 port = 0;
    u32 helloUs = 0, keepAliveUs = 0, resendUs = 0;
    SceNetAdhocMatchingHandler handler = nullptr;
    Peer peers[16];
    // The peer whose handshake is under way, or -1. While it is set, a SELECT from another peer is
    // refused and selectTarget on another peer returns kErrConnecting.
    int connecting = -1;  // peer index
    // Counts peers in AMC_ESTABLISHED and also those in AMC_CANCEL_SENT_11, which leave the count
    // only when toIdle runs. The own machine is not included.
    int established = 0;
    std::vector<u8> hello;
    u64 lastHello = 0, lastTick = 0;
    int socket = 0;
    u8 ownMac[6] = {};
    SceUID thread = -1, stopFlag = -1, semHello = -1, semPeer = -1, semResend = -1;
    std::vector<Event> events;  // delivered after the table is unlocked
    u32 dropped = 0;
};

Snp g;
// Manual mode runs the protocol without socket, thread or semaphores: packets leave through gWire
// and come in through snp::receive, and time moves on by snp::tick.
bool gManual = false;
snp::Wire gWire;
std::function<u64()> gClock;

u64 now() { return gClock ? gClock() : sceKernelGetSystemTimeWide(); }

// Does nothing in manual mode or while the semaphore doesn't exist yet. Where both are needed,
// semPeer is taken before semResend; the reverse order could deadlock.
void lock(SceUID s) {
    if (!gManual && s >= 0) sceKernelWaitSema(s, 1, nullptr);
}
void unlock(SceUID s) {
    if (!gManual && s >= 0) sceKernelSignalSema(s, 1);
}

u32 rd32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
void wr32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

void wire(const u8* mac, u16 port, const u8* data, int size) {
    if (gManual) {
        if (gWire) gWire(mac, port, data, size);
        return;
    }
    if (g.socket > 0) sceSendTo(g.socket, mac, port, data, u32(size), 0, 1);
}

// The command block holds the command at 0, its own length at 4, the sequence at 8, the sender's
// port at 12 and, in an answer, the command being answered at 16.
int buildCommand(u8* cmd, u32 command, u32 seq, u32 acked) {
    std::memset(cmd, 0, kSnpCommand);
    wr32(cmd, command);
    wr32(cmd + 4, kSnpCommand);
    wr32(cmd + 8, seq);
    std::memcpy(cmd + 12, &g.port, 2);
    wr32(cmd + 16, acked);
    return kSnpCommand;
}

// Sent once and not kept in the resend slot. A lost answer is made good when the other side
// repeats its request and is answered again with the same sequence number.
void answer(Peer& p, u32 command, u32 seq, u32 acked) {
    u8 cmd[kSnpCommand], pkt[kSnpHeader + kSnpCommand];
    buildCommand(cmd, command, seq, acked);
    int n = snpMakePacket(pkt, g.ownMac, p.mac, cmd, kSnpCommand, nullptr, 0);
    wire(p.mac, p.port, pkt, n);
}

// A request that waits for its acknowledgement: kept in the peer's slot and
// repeated every tick.
int cmdAdd(Peer& p, u32 command, const void* data, int len) {
    if (len < 0 || kSnpHeader + kSnpCommand + len > kSnpMaxPacket) return -1;
    lock(g.semResend);
    // A peer can have only one request outstanding. Until it is acknowledged or its slot is
    // cleared, a further request fails here without using up a sequence number.
    if (p.resend.used) {
        unlock(g.semResend);
        return -1;
    }
    u8 cmd[kSnpCommand];
    u32 seq = ++p.txSeq;
    buildCommand(cmd, command, seq, 0);
    p.resend.used = true;
    p.resend.command = command;
    p.resend.seq = seq;
    p.resend.packet.resize(kSnpHeader + kSnpCommand + len);
    snpMakePacket(p.resend.packet.data(), g.ownMac, p.mac, cmd, kSnpCommand, static_cast<const u8*>(data), len);
    unlock(g.semResend);
    wire(p.mac, p.port, p.resend.packet.data(), int(p.resend.packet.size()));
    return int(seq);
}

// Clears the slot only if it holds this command, so a late acknowledgement of one kind cannot
// cancel a waiting request of another.
void dropQueued(Peer& p, u32 command) {
    lock(g.semResend);
    if (p.resend.used && p.resend.command == command) p.resend = Slot{};
    unlock(g.semResend);
}

// Only queues the event. MAC and payload are copied because the peer entry may be reused and the
// receive buffer is gone by the time deliver runs.
void post(int event, const Peer& p, const u8* opt = nullptr, int len = 0) {
    Event e{event, {}, {}};
    std::memcpy(e.mac, p.mac, 6);
    if (opt && len > 0) e.opt.assign(opt, opt + len);
    g.events.push_back(std::move(e));
}

// Must run with semPeer released: a handler that calls selectTarget or sendData would otherwise
// wait for a semaphore its own thread holds. The queue is swapped out first, so events posted
// during a handler don't alter the list being walked.
void deliver() {
    std::vector<Event> events;
    events.swap(g.events);
    for (auto& e : events)
        if (g.handler) g.handler(kSnpId, e.event, e.mac, int(e.opt.size()), e.opt.empty() ? nullptr : e.opt.data());
}

int find(const u8* mac) {
    for (int i = 0; i < 16; ++i)
        if (g.peers[i].inUse && std::memcmp(g.peers[i].mac, mac, 6) == 0) return i;
    return -1;
}

// A new peer starts idle with fresh counters. Returns -1 once all 16 entries are in use.
int findOrAdd(const u8* mac, u16 port) {
    int i = find(mac);
    if (i >= 0) return i;
    for (i = 0; i < 16; ++i)
        if (!g.peers[i].inUse) {
            g.peers[i] = Peer{};
            g.peers[i].inUse = 1;
            g.peers[i].state = AMC_IDLE;
            std::memcpy(g.peers[i].mac, mac, 6);
            g.peers[i].port = port;
            return i;
        }
    return -1;
}

void toIdle(Peer& p, int index) {
    // Tests the old state, so it has to come before the state is overwritten. AMC_CANCEL_SENT_11
    // is entered only from AMC_ESTABLISHED and therefore still counts.
    if (p.state == AMC_ESTABLISHED || p.state == AMC_CANCEL_SENT_11) g.established--;
    p.state = AMC_IDLE;
    if (g.connecting == index) g.connecting = -1;
    lock(g.semResend);
    p.resend = Slot{};
    p.pendingData = 0;
    unlock(g.semResend);
}

void establish(Peer& p, int index) {
    // Counts the peer only on the change into the state, so a second call doesn't raise the number
    // again.
    if (p.state != AMC_ESTABLISHED) g.established++;
    p.state = AMC_ESTABLISHED;
    // A peer that has joined no longer blocks the next one's request.
    if (g.connecting == index) g.connecting = -1;
}

// Checks the packet, finds or adds the sender's entry, then runs the state machine under semPeer
// and delivers the queued events after unlocking. The joining side goes REQUEST_SENT,
// REQUEST_COMMIT_END on the acknowledgement, ESTABLISHED on the other side's SELECT; the accepting
// side goes REQUEST_OBTAIN, ACCEPT_SENT through selectTarget, ESTABLISHED on the acknowledgement.
void handle(const u8* fromMac, const u8* pkt, int size) {
    if (size < kSnpHeader + kSnpCommand || rd32(pkt) != kSnpMagic) {
        g.dropped++;
        logf("adhoc: invalid snp packet (%d bytes)", size);
        return;
    }
    u32 len1 = rd32(pkt + 24), len2 = rd32(pkt + 28);
    // The subtraction cannot wrap, because the size check above guarantees room for header and
    // command. An option shorter than the remaining bytes is accepted and the rest ignored.
    if (len1 != kSnpCommand || len2 > u32(size - kSnpHeader - kSnpCommand) || rd32(pkt + 44) != kSnpCommand) {
        g.dropped++;
        logf("adhoc: snp parts (%u, %u) do not fit the %d bytes received", len1, len2, size);
        return;
    }
    if (std::memcmp(pkt + 8, fromMac, 6) != 0) {
        g.dropped++;
        logf("adhoc: snp source MAC differs from the sender, dropped");
        return;
    }
    const u8* cmd = pkt + kSnpHeader;
    const u8* opt = cmd + kSnpCommand;
    int optLen = int(len2);
    u32 command = rd32(cmd), seq = rd32(cmd + 8), acked = rd32(cmd + 16);
    u16 port;
    std::memcpy(&port, cmd + 12, 2);
    if (!port) adhocDbgPrint("recv port 0 ?\n");
    lock(g.semPeer);
    int i = findOrAdd(fromMac, port);
    if (i < 0) {
        unlock(g.semPeer);
        g.dropped++;
        logf("adhoc: snp peer table full, packet dropped");
        return;
    }
    Peer& p = g.peers[i];
    if (port) p.port = port;
    // Every packet that gets this far proves the peer alive, whatever its command, so time-out and
    // keep-alive spacing start over.
    p.lastSeen = now();
    p.multiplier = 1;
    // Event 255 is queued for every command but a hello, ahead of the more specific event the
    // switch may add.
    if (command != SNP_HELLO) post(255, p, opt, optLen);
    switch (command) {
    case SNP_HELLO:
        p.hellos++;
        post(1, p, opt, optLen);
        break;
    case SNP_SELECT:
        if (g.connecting >= 0 && g.connecting != i) {
            // The refusal names SNP_SELECT as the answered command, by which the requester can
            // tell it from an ordinary cancel.
            answer(p, SNP_CANCEL, seq, SNP_SELECT);
            adhocDbgPrint("connecting, ignor SELECT\n");
        } else if (p.hellos == 0) {
            // No answer is sent, so the requester keeps repeating its SELECT and can still succeed
            // once one of its hellos has arrived.
            adhocDbgPrint("SELECT before HELLO, skip!\n");
        } else {
            // Acknowledged in whatever state the peer is, since a repeated SELECT means the
            // earlier acknowledgement may have been lost. The state changes below happen only from
            // the three states listed.
            answer(p, SNP_SELECT_ACK, seq, SNP_SELECT);
            if (p.state == AMC_REQUEST_SENT) {
                // Both sides asked at the same time. Their SELECT counts as consent, and the
                // acknowledgement of our own then completes the connection.
                p.state = AMC_ACCEPT_SENT;
            } else if (p.state == AMC_REQUEST_COMMIT_END) {
                post(6, p, opt, optLen);
                establish(p, i);
                post(7, p);
            } else if (p.state == AMC_IDLE) {
                p.state = AMC_REQUEST_OBTAIN;
                if (g.connecting < 0) g.connecting = i;
                post(2, p, opt, optLen);
            }
        }
        break;
    case SNP_SELECT_ACK:
        dropQueued(p, SNP_SELECT);
        if (p.state == AMC_REQUEST_SENT) p.state = AMC_REQUEST_COMMIT_END;
        else if (p.state == AMC_ACCEPT_SENT || p.state == AMC_REQUEST_OBTAIN) establish(p, i), post(7, p);
        break;
    case SNP_CANCEL:
        // The state at this moment picks the event: 4 when our own request ends, 5 when the other
        // side's request does, 3 when an established connection does. In other states the cancel
        // is just acknowledged.
        answer(p, SNP_CANCEL_ACK, seq, SNP_CANCEL);
        if (acked == SNP_SELECT && p.state == AMC_REQUEST_SENT) {
            // The host is busy with another peer: our request is refused.
            toIdle(p, i), post(4, p, opt, optLen);
        } else if (p.state == AMC_REQUEST_COMMIT_END || p.state == AMC_REQUEST_SENT) {
            toIdle(p, i), post(4, p, opt, optLen);
        } else if (p.state == AMC_REQUEST_OBTAIN || p.state == AMC_ACCEPT_SENT) {
            toIdle(p, i), post(5, p, opt, optLen);
        } else if (p.state == AMC_ESTABLISHED) {
            toIdle(p, i), post(3, p, opt, optLen);
        }
        break;
    case SNP_CANCEL_ACK:
        dropQueued(p, SNP_CANCEL);
        if (p.state == AMC_CANCEL_SENT_3 || p.state == AMC_CANCEL_SENT_4 || p.state == AMC_CANCEL_SENT_11) toIdle(p, i);
        break;
    case SNP_DATA:
        // Acknowledged before the state and duplicate checks, so a sender whose acknowledgement
        // was lost stops repeating even though the data is not delivered twice.
        answer(p, SNP_DATA_ACK, seq, SNP_DATA);
        if (p.state != AMC_ESTABLISHED) break;
        // Numbers may skip, as other requests use the same counter. With rxDataSeq at 3, data 5 is
        // delivered; a second 5 is discarded.
        if (seq > p.rxDataSeq) {
            adhocDbgTrace(3, "am: got data %d->%d\n", int(p.rxDataSeq), int(seq));
            p.rxDataSeq = seq;
            post(11, p, opt, optLen);
        } else {
            adhocDbgTrace(3, "am: discard data %d->%d\n", int(p.rxDataSeq), int(seq));
        }
        break;
    case SNP_DATA_ACK:
        // The number must match the waiting data, so a late acknowledgement of an earlier packet
        // doesn't report the current one as delivered.
        if (p.pendingData && seq == p.pendingData) {
            dropQueued(p, SNP_DATA);
            p.pendingData = 0;
            post(12, p);
        }
        break;
    case SNP_BYE:
        answer(p, SNP_BYE_ACK, seq, SNP_BYE);
        if (p.state == AMC_ESTABLISHED || p.state == AMC_REQUEST_COMMIT_END) toIdle(p, i);
        post(10, p);
        break;
    case SNP_BYE_ACK:
        if (p.resend.used && p.resend.command == SNP_BYE && p.resend.seq == seq) dropQueued(p, SNP_BYE);
        break;
    case SNP_KEEPALIVE: answer(p, SNP_KEEPALIVE_ACK, seq, SNP_KEEPALIVE); break;
    case SNP_KEEPALIVE_ACK: break;
    default:
        g.dropped++;
        adhocDbgPrint("unknown SNP\n");
        break;
    }
    unlock(g.semPeer);
    deliver();
}

void sendHello() {
    lock(g.semHello);
    std::vector<u8> hello = g.hello;
    unlock(g.semHello);
    // The own machine counts as a member. With maxMembers 4, three established peers make the
    // group full and hellos stop until one leaves.
    if (hello.empty() || g.established + 1 >= g.maxMembers) return;
    bool any = false;
    if (g.mode != 2)
        for (auto& p : g.peers)
            if (p.inUse && std::memcmp(p.mac, g.ownMac, 6) != 0) wire(p.mac, p.port, hello.data(), int(hello.size())), any = true;
    if (!any) wire(kBroadcast, g.port, hello.data(), int(hello.size()));
}

// Runs once per tick and does three jobs for each peer: time-out, keep-alive, and repeating the
// waiting request. Idle peers get only the time-out.
void keepAlive() {
    lock(g.semPeer);
    u64 t = now();
    // With retries 2 and an interval of 5 s the limit is 15 s. Keep-alives go out after 5 s and 10
    // s of silence, as the multiplier steps from 1 to 2 to 3.
    u64 limit = u64(g.retries + 1) * g.keepAliveUs;
    for (int i = 0; i < 16; ++i) {
        Peer& p = g.peers[i];
        if (!p.inUse) continue;
        u64 silence = t - p.lastSeen;
        if (p.state == AMC_IDLE) {
            if (silence >= limit) p = Peer{};  // only heard in hellos: forgotten quietly
            continue;
        }
        if (silence >= limit) {
            // Event 13 has to be decided before toIdle clears pendingData. Event 8 can still be
            // posted after inUse is cleared, because the MAC stays in the entry.
            if (p.pendingData) post(13, p);
            toIdle(p, i);
            p.inUse = 0;
            post(8, p);
            continue;
        }
        if (silence >= u64(g.keepAliveUs) * p.multiplier) {
            adhocDbgTrace(3, "[%d:%d:%d]send KEEPALIVE %d \n", 0, 0, 0, int(p.multiplier));
            // Goes out through answer, not cmdAdd, so it needs no free resend slot and isn't
            // repeated itself.
            answer(p, SNP_KEEPALIVE, ++p.txSeq, 0);
            p.multiplier++;
        }
        lock(g.semResend);
        // The packet is copied under the lock and sent after it, so the slot may be cleared
        // meanwhile. At worst one extra repeat goes out, which the receiver acknowledges again.
        std::vector<u8> again = p.resend.used ? p.resend.packet : std::vector<u8>{};
        unlock(g.semResend);
        if (!again.empty()) wire(p.mac, p.port, again.data(), int(again.size()));
    }
    unlock(g.semPeer);
    deliver();
}

void pollSocket() {
    u8 buf[2048], mac[6];
    u16 port = 0;
    // Holds the buffer's capacity going in and the received length coming out, so it must be set
    // afresh for each call.
    int size = sizeof buf;
    if (g.socket > 0 && pspcNetAdhocPdpRecv(g.socket, mac, &port, buf, &size, 0, 1) >= 0) handle(mac, buf, size);
}

// Both timers restart from the current time, so ticks missed during a delay are not made up in a
// burst.
void step() {
    u64 t = now();
    if (t - g.lastHello >= g.helloUs) {
        g.lastHello = t;
        sendHello();
    }
    if (t - g.lastTick >= kTickUs) {
        g.lastTick = t;
        keepAlive();
    }
}

int threadMain(SceSize, void*) {
    u32 bits = 0;
    // The poll returns a negative code until stop sets bit 1. Each pass takes at most 8 packets
    // and then sleeps 20 ms, so heavy traffic cannot hold up the timers.
    while (sceKernelPollEventFlag(g.stopFlag, 1, 0x01, &bits) < 0) {
        for (int n = 0; n < 8; ++n) pollSocket();
        step();
        sceKernelDelayThread(20000);
    }
    return 0;
}

int peerOf(const u8* mac) { return mac ? find(mac) : -1; }

}  // namespace

// The caller provides room for header, command and data together. A null MAC leaves its field
// zero, as in the hello, which goes to many receivers; data may be null when dataLen is 0.
int snpMakePacket(u8* packet, const u8* srcMac, const u8* dstMac, const u8* command, int commandLen, const u8* data,
                  int dataLen) {
    std::memset(packet, 0, kSnpHeader);
    wr32(packet, kSnpMagic);
    if (srcMac) std::memcpy(packet + 8, srcMac, 6);
    if (dstMac) std::memcpy(packet + 16, dstMac, 6);
    wr32(packet + 24, u32(commandLen));
    wr32(packet + 28, u32(dataLen));
    std::memcpy(packet + kSnpHeader, command, commandLen);
    if (dataLen) std::memcpy(packet + kSnpHeader + commandLen, data, dataLen);
    return kSnpHeader + commandLen + dataLen;
}

namespace snp {

// Choose the mode before create and start, since they decide by it whether to make the socket,
// semaphores and thread.
void setManual(bool manual, Wire w) {
    gManual = manual;
    gWire = std::move(w);
}
void setClock(std::function<u64()> clock) { gClock = std::move(clock); }
void receive(const u8* fromMac, const u8* packet, int size) { handle(fromMac, packet, size); }
// Sends the hello and runs keepAlive at once, without the interval checks of step. The clock
// doesn't advance here; time-outs depend on what gClock returns.
void tick() {
    g.lastHello = 0;
    sendHello();
    keepAlive();
}
int peerState(const u8* mac) {
    int i = peerOf(mac);
    return i >= 0 ? g.peers[i].state : 0;
}
u32 dropped() { return g.dropped; }

int init() {
    if (g.inited) return kErrInitTwice;
    g = Snp{};
    g.inited = true;
    return 0;
}

// Refused while a session exists, so the order for closing down is stop, remove, term.
int term() {
    if (!g.inited) return kErrNotInit;
    if (g.created) return kErrSessionExists;
    g.inited = false;
    return 0;
}

int create(int mode, int maxMembers, u16 port, int, u32 helloUs, u32 keepAliveUs, int retries, u32 resendUs,
           SceNetAdhocMatchingHandler handler) {
    if (g.created) return kErrCreated;
    for (auto& p : g.peers) p = Peer{};
    // A socket already open on the same port is reused; one on another port is closed so that a
    // new one can be made.
    if (!gManual && g.socket > 0 && g.port != port) {
        adhocDbgTrace(1, "AM change port: [%d]->[%d]\n", g.port, port);
        pspcNetAdhocPdpDelete(g.socket, 0);
        g.socket = 0;
    }
    if (!gManual && g.socket <= 0) {
        u8 mac[6];
        pspcOwnMac(mac);
        int s = pspcNetAdhocPdpCreate(mac, port, 4096, 0);
        if (s < 0) {
            adhocDbgPrint("sceNetAdhocPdpCreate() hello_recv failed.\n");
            return kErrRecvSocket;
        }
        g.socket = s;
    }
    pspcOwnMac(g.ownMac);
    g.mode = mode;
    g.maxMembers = maxMembers;
    g.port = port;
    g.helloUs = helloUs;
    // An interval of 0 stands for 5 seconds. Taken literally it would make the time-out limit 0
    // and drop each peer on the first tick.
    g.keepAliveUs = keepAliveUs ? keepAliveUs : 5000000;
    g.retries = retries;
    g.resendUs = resendUs;
    g.handler = handler;
    g.created = true;
    return kSnpId;
}

int start(int id, int priority, int stack, int optLen, const void* opt) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    if (g.running) return kErrRunning;
    if (optLen < 0 || kSnpHeader + kSnpCommand + optLen > kSnpMaxPacket) return -1;
    if (!gManual) {
        // The event flag and semaphores are made on the first start and kept, so later starts of
        // the same session reuse them.
        if (g.stopFlag < 0) g.stopFlag = sceKernelCreateEventFlag("am_stop", 0, 0, nullptr);
        if (g.semHello < 0) g.semHello = sceKernelCreateSema("am_hello", 0, 1, 1, nullptr);
        if (g.semPeer < 0) g.semPeer = sceKernelCreateSema("am_peer", 0, 1, 1, nullptr);
        if (g.semResend < 0) g.semResend = sceKernelCreateSema("am_resend", 0, 1, 1, nullptr);
    }
    lock(g.semHello);
    u8 cmd[kSnpCommand];
    buildCommand(cmd, SNP_HELLO, 0, 0);
    g.hello.resize(kSnpHeader + kSnpCommand + optLen);
    snpMakePacket(g.hello.data(), g.ownMac, nullptr, cmd, kSnpCommand, static_cast<const u8*>(opt), optLen);
    unlock(g.semHello);
    if (!gManual && g.thread < 0) {
        // Clearing with mask 0 wipes all bits. Without it the stop bit left by an earlier stop
        // would end the new thread on its first poll.
        sceKernelClearEventFlag(g.stopFlag, 0);
        g.thread = sceKernelCreateThread("adhoc_matching_thread", threadMain, priority, stack > 0 ? stack : 0x2000, 0,
                                         nullptr);
        if (g.thread >= 0) sceKernelStartThread(g.thread, 0, nullptr);
    }
    g.started = g.running = true;
    return 0;
}

int stop(int id) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    if (!g.running) return kErrNotRunning;
    for (int i = 0; i < 16; ++i) {
        Peer& p = g.peers[i];
        if (!p.inUse) continue;
        bool bye = p.state == AMC_REQUEST_OBTAIN || p.state == AMC_ESTABLISHED;
        if (!bye && p.state != AMC_CANCEL_SENT_11) continue;
        if (bye) {
            lock(g.semResend);
            // The slot has to be emptied first, because cmdAdd refuses a request while another is
            // waiting.
            p.resend = Slot{};
            unlock(g.semResend);
            cmdAdd(p, SNP_BYE, nullptr, 0);
            adhocDbgPrint("wait BYE ack\n");
        } else {
            adhocDbgPrint("wait CANCEL ack\n");
        }
        int n = 0;
        // Waits up to 100 times 10 ms, about a second, for the acknowledgement. The matching
        // thread receives it, which is why that thread is ended only afterwards.
        for (; n < 100 && p.resend.used && !gManual; ++n) sceKernelDelayThread(10000);
        adhocDbgPrint(n < 100 ? "CANCEL(BYE) ok.\n" : "CANCEL(BYE) timeout.\n");
        break;
    }
    if (!gManual && g.thread >= 0) {
        sceKernelSetEventFlag(g.stopFlag, 1);
        pspcDeleteThread(g.thread, 1000, "adhoc_matching_thread");
        g.thread = -1;
    }
    // The thread has been told to end by now, so the table is reset without locks. rxDataSeq
    // returns to 0 so that low sequence numbers are accepted again.
    for (auto& p : g.peers) p.resend = Slot{}, p.pendingData = 0, p.rxDataSeq = 0;
    g.connecting = -1;
    g.established = 0;
    g.started = g.running = false;
    return 0;
}

int remove(int id) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    if (g.running) return kErrRunning;
    g.created = false;
    if (!gManual && g.socket > 0) pspcNetAdhocPdpDelete(g.socket, 0), g.socket = 0;
    return 0;
}

// Serves for asking and for accepting: an idle peer is sent a request, while a peer whose request
// has come in gets our consent. Both go out as SNP_SELECT, and only the state tells them apart.
int selectTarget(int id, const u8* mac, int optLen, const void* opt) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    lock(g.semPeer);
    int i = peerOf(mac);
    if (i < 0) {
        unlock(g.semPeer);
        return -1;
    }
    Peer& p = g.peers[i];
    int r = 0;
    if (g.connecting >= 0 && g.connecting != i) r = kErrConnecting;
    else if (p.state == AMC_REQUEST_OBTAIN) p.state = AMC_ACCEPT_SENT;
    else if (p.state == AMC_IDLE) p.state = AMC_REQUEST_SENT, g.connecting = i;
    else r = -1;
    if (r == 0 && cmdAdd(p, SNP_SELECT, opt, optLen) < 0) r = -1;
    unlock(g.semPeer);
    return r;
}

int cancelTarget(int id, const u8* mac, int optLen, const void* opt) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    lock(g.semPeer);
    int i = peerOf(mac);
    int r = -1;
    if (i >= 0) {
        Peer& p = g.peers[i];
        u16 next = p.state == AMC_ESTABLISHED           ? AMC_CANCEL_SENT_11
                   : p.state == AMC_REQUEST_OBTAIN || p.state == AMC_ACCEPT_SENT ? AMC_CANCEL_SENT_4
                   : p.state == AMC_REQUEST_COMMIT_END || p.state == AMC_REQUEST_SENT ? AMC_CANCEL_SENT_3
                                                                     : 0;
        // Zero means there is nothing to cancel, because the peer is idle or a cancel is already
        // on its way; the call then returns -1.
        if (next) {
            lock(g.semResend);
            p.resend = Slot{};  // the cancel replaces what was pending
            unlock(g.semResend);
            p.state = next;
            // Frees the handshake at once, without waiting for the acknowledgement, so another
            // peer can be selected straight away.
            if (g.connecting == i) g.connecting = -1;
            r = cmdAdd(p, SNP_CANCEL, opt, optLen) < 0 ? -1 : 0;
        }
    }
    unlock(g.semPeer);
    return r;
}

int sendData(int id, const u8* mac, int len, const void* data) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    lock(g.semPeer);
    int i = peerOf(mac);
    if (i < 0 || g.peers[i].state != AMC_ESTABLISHED) {
        adhocDbgTrace(1, "SendData: state error:%d\n", i < 0 ? 0 : g.peers[i].state);
        unlock(g.semPeer);
        return i < 0 ? -1 : SCE_NET_ADHOCMATCHING_ERROR_NOT_ESTABLISHED;
    }
    Peer& p = g.peers[i];
    // Fails while an earlier packet to this peer is unacknowledged, so send again after event 12.
    // semPeer stays held until pendingData is set; otherwise the thread could handle the
    // acknowledgement before there was a number to compare it with.
    int seq = cmdAdd(p, SNP_DATA, data, len);
    if (seq < 0) adhocDbgPrint("SendData: net_am_cmd_add() failed.\n");
    else p.pendingData = u32(seq);
    unlock(g.semPeer);
    return seq < 0 ? -1 : 0;
}

int abortSendData(int id, const u8* mac) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    int i = peerOf(mac);
    if (i < 0) return -1;
    // Stops the repeats only; the packet may already have arrived. Its acknowledgement then finds
    // pendingData at 0 and raises no event 12.
    dropQueued(g.peers[i], SNP_DATA);
    g.peers[i].pendingData = 0;
    return 0;
}

int setHelloOpt(int id, int optLen, const void* opt) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    if (!g.running) return kErrNotRunning;
    if (optLen < 0 || kSnpHeader + kSnpCommand + optLen > kSnpMaxPacket) return -1;
    // Rebuilds the stored packet under the lock that sendHello copies it under, so a half-written
    // hello never goes out. The new option travels with the next regular hello.
    lock(g.semHello);
    u8 cmd[kSnpCommand];
    buildCommand(cmd, SNP_HELLO, 0, 0);
    g.hello.resize(kSnpHeader + kSnpCommand + optLen);
    snpMakePacket(g.hello.data(), g.ownMac, nullptr, cmd, kSnpCommand, static_cast<const u8*>(opt), optLen);
    unlock(g.semHello);
    return 0;
}

int getMembers(int id, int* length, void* buffer) {
    if (id != kSnpId || !g.created) return kErrNotCreated;
    if (!length) return -1;
    // Each member takes 12 bytes, the own machine included: two established peers need 36. With a
    // null buffer only this size is reported.
    int need = 12 * (1 + g.established);
    if (!buffer) {
        *length = need;
        return 0;
    }
    // Entries that don't fit whole are left out: 30 bytes hold 2 members. The length is then set
    // to the bytes really written.
    int room = *length / 12, n = 0;
    u8* out = static_cast<u8*>(buffer);
    auto put = [&](const u8* mac) {
        if (n >= room) return;
        std::memset(out + 12 * n, 0, 12);
        std::memcpy(out + 12 * n + 4, mac, 6);
        n++;
    };
    // The own MAC comes first, then established peers in table order. Each entry has its MAC at
    // offset 4 and zeros elsewhere.
    put(g.ownMac);
    for (auto& p : g.peers)
        if (p.inUse && p.state == AMC_ESTABLISHED) put(p.mac);
    *length = 12 * n;
    return 0;
}

}  // namespace snp
