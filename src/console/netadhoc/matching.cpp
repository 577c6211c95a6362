// The matching library over UDP: hellos, the join handshake, reliable data
// with one message in flight per peer, keep-alives and time-outs.
#include "console/log.h"
#include "console/netadhoc/internal.h"

#include <vector>

using namespace netadhoc::detail;

namespace {

// A join takes three messages: kJoin from the joining side, kAccept from the mode 1 side,
// kEstablish back. The values travel in byte 0 of a message, so both sides must number them alike.
enum Msg : u8 { kHello = 1, kJoin, kAccept, kEstablish, kCancel, kData, kDataAck, kBye, kKeepAlive };
constexpr int kMsgHeader = 12;  // type, 3 zero, sequence u32, length u16, 2 zero

// The joining side goes kNone, kRequestSent, kEstablished; the mode 1 side goes kNone,
// kRequestReceived, kAcceptSent, kEstablished.
enum PeerState : u8 { kNone, kRequestSent, kRequestReceived, kAcceptSent, kEstablished };

struct Peer {
    PeerState state = kNone;
    // lastHeard decides when a silent peer is given up, lastKeepAlive when the next keep-alive is
    // due.
    u64 lastHeard = 0, lastKeepAlive = 0;
    // The join request or acceptance, repeated until answered.
    std::vector<u8> request;
    u64 requestSent = 0;
    // One data message in flight.
    bool busy = false;
    // txSeq is the number of the latest message sent, rxSeq the highest one delivered to the
    // handler.
    u32 txSeq = 0, rxSeq = 0;
    std::vector<u8> data;
    u64 dataSent = 0;
    // Counts sends of the current message, the first included.
    int tries = 0;
};

struct Context {
    bool used = false, running = false;
    int mode = 0, maxMembers = 0, retries = 0;
    u16 port = 0;
    u32 helloUs = 0, keepAliveUs = 0, resendUs = 0;
    SceNetAdhocMatchingHandler handler = nullptr;
    std::vector<u8> hello;
    u64 lastHello = 0;
    int fd = -1;
    // Indexed by instance number 1-8; slot 0 stays unused.
    Peer peers[9];
};

bool gInited = false;
Context gCtx[4];

// Ids are the table index plus one, so 0 and ids of free slots give null.
Context* ctx(int id) { return id >= 1 && id <= 4 && gCtx[id - 1].used ? &gCtx[id - 1] : nullptr; }

// Builds header and payload in one buffer and hands it to udpSendTo. Numbers are copied in host
// byte order, which suits loopback, where both ends are the same machine. A payload over the limit
// is not sent.
void send(Context& c, int k, Msg type, u32 seq, const void* payload, int len) {
    u8 buf[kMsgHeader + netadhoc::kMaxPayload];
    if (len < 0 || len > netadhoc::kMaxPayload) return;
    std::memset(buf, 0, kMsgHeader);
    buf[0] = type;
    std::memcpy(buf + 4, &seq, 4);
    u16 l = u16(len);
    std::memcpy(buf + 8, &l, 2);
    if (len) std::memcpy(buf + kMsgHeader, payload, len);
    udpSendTo(c.fd, k, c.port, kMatching, buf, u32(kMsgHeader + len));
}

// Handlers do not run from here: the call is queued for pump(). The payload is copied because the
// receive buffer is reused by then, and the handler pointer is copied so that the event does not
// depend on the context still existing.
void event(Context& c, int id, int ev, int k, const u8* opt, int len) {
    std::vector<u8> copy(opt, opt + (len > 0 ? len : 0));
    SceNetAdhocMatchingHandler h = c.handler;
    queueEvent([h, id, ev, k, copy]() mutable {
        u8 mac[6];
        netadhoc::macOf(k, mac);
        if (h) h(id, ev, mac, int(copy.size()), copy.empty() ? nullptr : copy.data());
    });
}

int established(const Context& c) {
    int n = 0;
    for (int k = 1; k <= 8; ++k) n += c.peers[k].state == kEstablished;
    return n;
}

// If txSeq began again at 1 while the other side still held rxSeq 5, that side would acknowledge
// the next five messages without delivering them. Hence both numbers outlive the peer's state.
void dropPeer(Peer& p) {
    u32 tx = p.txSeq, rx = p.rxSeq;
    p = {};
    p.txSeq = tx;  // sequences keep rising across re-joins
    p.rxSeq = rx;
}

// Finishes the message in flight and reports ev: 12 when it was acknowledged, 13 when it was given
// up. With nothing in flight it does nothing, so callers need not check first.
void endData(Context& c, int id, int k, int ev) {
    Peer& p = c.peers[k];
    if (!p.busy) return;
    p.busy = false;
    p.data.clear();
    event(c, id, ev, k, nullptr, 0);
}

// Runs one received message through the peer's state machine. k must be 1-8, since it indexes
// peers; udpRecv and the test entry both see to that.
void handle(Context& c, int id, int k, const u8* m, int n) {
    if (n < kMsgHeader) {
        dropCounts().shortFrame++;
        return;
    }
    u32 seq;
    u16 len;
    std::memcpy(&seq, m + 4, 4);
    std::memcpy(&len, m + 8, 2);
    // The stated length must match exactly: a 20-byte message has to say 8. After this check opt
    // and len are known to lie inside the message.
    if (len != n - kMsgHeader) {
        dropCounts().badLength++;
        logf("netadhoc: matching message from 127.0.0.%d with length %u in %d bytes, dropped", k, len, n);
        return;
    }
    const u8* opt = m + kMsgHeader;
    Peer& p = c.peers[k];
    u64 now = nowUs();
    switch (m[0]) {
    case kHello:
        // Hellos are reported to the handler only in mode 2 and only from peers with no join under
        // way; from others they count as a sign of life.
        if (c.mode == 2 && p.state == kNone) event(c, id, 1, k, opt, len);
        if (p.state != kNone) p.lastHeard = now;
        return;
    case kJoin:
        p.lastHeard = now;
        if (c.mode != 1) return;
        // A repeated join in kRequestReceived only refreshes lastHeard, so the handler sees event
        // 2 once per request.
        if (p.state == kNone) {
            p.state = kRequestReceived;
            p.lastKeepAlive = now;
            event(c, id, 2, k, opt, len);
        } else if (p.state == kAcceptSent) {
            // The joiner is still asking, so the acceptance may have been lost; it is sent again
            // at once with the same payload.
            send(c, k, kAccept, 0, p.request.data(), int(p.request.size()));
        }
        return;
    case kAccept:
        p.lastHeard = now;
        if (p.state == kRequestSent) {
            p.state = kEstablished;
            p.request.clear();
            event(c, id, 6, k, opt, len);
            event(c, id, 7, k, nullptr, 0);
        }
        // Also answers a repeated kAccept, which means the first kEstablish may have been lost.
        // The events above are not raised again, because the state has already moved on.
        if (p.state == kEstablished) send(c, k, kEstablish, 0, nullptr, 0);
        return;
    case kEstablish:
        p.lastHeard = now;
        // Only the first kEstablish completes the join; a duplicate finds kEstablished and raises
        // nothing.
        if (p.state == kAcceptSent) {
            p.state = kEstablished;
            p.request.clear();
            event(c, id, 7, k, nullptr, 0);
        }
        return;
    case kCancel: {
        // Kept because dropPeer clears it and the event depends on it: 4 when our own request was
        // turned down, 3 when an established peer left, 5 when a request we had received was
        // withdrawn.
        PeerState was = p.state;
        // The sender transmits a cancel twice; the second copy ends here.
        if (was == kNone) return;
        endData(c, id, k, 13);
        dropPeer(p);
        if (was == kRequestSent) event(c, id, 4, k, opt, len);
        else if (was == kEstablished) event(c, id, 3, k, opt, len);
        else event(c, id, 5, k, opt, len);
        return;
    }
    case kData:
        if (p.state != kEstablished) return;
        p.lastHeard = now;
        // Repeats are acknowledged too: if the first acknowledgement was lost, the sender goes on
        // resending until one arrives.
        send(c, k, kDataAck, seq, nullptr, 0);
        // Delivers each number once. With rxSeq 3, a second copy of 3 is dropped and 4 is
        // delivered.
        if (seq > p.rxSeq) {
            p.rxSeq = seq;
            event(c, id, 11, k, opt, len);
        }
        return;
    case kDataAck:
        if (p.state == kNone) return;
        p.lastHeard = now;
        // An acknowledgement of an older message must not end the current one: 4 arriving while 5
        // is in flight changes nothing.
        if (p.busy && seq == p.txSeq) endData(c, id, k, 12);
        return;
    case kBye:
        if (p.state == kNone) return;
        // Must come before dropPeer, which clears the busy flag that endData looks at.
        endData(c, id, k, 13);
        dropPeer(p);
        event(c, id, 10, k, nullptr, 0);
        return;
    case kKeepAlive:
        if (p.state != kNone) p.lastHeard = now;
        return;
    default: dropCounts().badMagic++; return;
    }
}

// The timed work of one context: hellos, time-outs, keep-alives and resends. Intervals are
// measured only when polled, so they are minimums.
void tick(Context& c, int id) {
    u64 now = nowUs();
    // established() leaves out this instance, hence the + 1. With maxMembers 4 the hellos stop
    // once three peers are established and resume when one drops.
    if (c.mode == 1 && c.helloUs && now - c.lastHello >= c.helloUs && established(c) + 1 < c.maxMembers) {
        c.lastHello = now;
        for (int k = 1; k <= 8; ++k)
            if (k != netadhoc::instance()) send(c, k, kHello, 0, c.hello.data(), int(c.hello.size()));
    }
    // Two retries and a keep-alive of 1,000,000 us allow 3,000,000 us without a message. The
    // product is taken in 64 bits so that it cannot wrap.
    u64 silence = u64(c.retries + 1) * c.keepAliveUs;
    for (int k = 1; k <= 8; ++k) {
        Peer& p = c.peers[k];
        if (p.state == kNone) continue;
        if (now - p.lastHeard >= silence) {
            endData(c, id, k, 13);
            dropPeer(p);
            event(c, id, 8, k, nullptr, 0);
            continue;
        }
        if (now - p.lastKeepAlive >= c.keepAliveUs) {
            p.lastKeepAlive = now;
            send(c, k, kKeepAlive, 0, nullptr, 0);
        }
        if (!p.request.empty() && now - p.requestSent >= c.resendUs) {
            p.requestSent = now;
            send(c, k, p.state == kRequestSent ? kJoin : kAccept, 0, p.request.data(), int(p.request.size()));
        }
        if (p.busy && now - p.dataSent >= c.resendUs) {
            // With retries 2 a message is sent three times: tries goes from 1 to 3, and event 13
            // follows one resend interval after the last send. The peer itself stays established.
            if (p.tries > c.retries) {
                endData(c, id, k, 13);
                continue;
            }
            p.dataSent = now;
            p.tries++;
            send(c, k, kData, p.txSeq, p.data.data(), int(p.data.size()));
        }
    }
}

}  // namespace

namespace netadhoc::detail {

// Empties each running context's socket before its timers run, so a message already waiting
// refreshes lastHeard before silence is judged. Handlers are only queued here, so none can stop or
// delete a context during the loop.
void matchingPoll() {
    static u8 buf[kMsgHeader + netadhoc::kMaxPayload + 64];
    for (int i = 0; i < 4; ++i) {
        Context& c = gCtx[i];
        if (!c.used || !c.running) continue;
        int from = 0;
        for (int n; (n = udpRecv(c.fd, kMatching, buf, sizeof buf, &from, nullptr)) >= 0;) handle(c, i + 1, from, buf, n);
        tick(c, i + 1);
    }
}

int matchingReceiveForTest(int id, int from, const u8* m, int n) {
    Context* c = ctx(id);
    // Bounds the peer index that handle() relies on; unlike the poll, this does not need the
    // context to be running.
    if (!c || from < 1 || from > 8 || !m || n < 0) return 0;
    handle(*c, id, from, m, n);
    return 1;
}

// Closes sockets without sending kBye, so peers notice only by silence. Slots that never started
// hold -1, which closeFd ignores.
void matchingReset() {
    for (auto& c : gCtx) {
        closeFd(c.fd);
        c = Context{};
    }
    gInited = false;
}

}  // namespace netadhoc::detail

int sceNetAdhocMatchingInit(u32) {
    if (gInited) return SCE_NET_ADHOCMATCHING_ERROR_ALREADY_INITIALIZED;
    gInited = true;
    return 0;
}

int sceNetAdhocMatchingTerm() {
    if (!gInited) return SCE_NET_ADHOCMATCHING_ERROR_NOT_INITIALIZED;
    matchingReset();
    return 0;
}

// Only reserves a slot and stores the settings; the socket is opened by Start. Mode 1 sends hellos
// and accepts joins, while the other modes ask to join.
int sceNetAdhocMatchingCreate(int mode, int maxMembers, u16 port, int, u32 helloUs, u32 keepAliveUs, int retries,
                              u32 resendUs, SceNetAdhocMatchingHandler handler) {
    if (!gInited) return SCE_NET_ADHOCMATCHING_ERROR_NOT_INITIALIZED;
    // A keep-alive interval of 0 would make the allowed silence 0, and tick() would drop each peer
    // at once.
    if (mode < 1 || mode > 3 || maxMembers < 2 || maxMembers > 16 || !port || !keepAliveUs || retries < 0)
        return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
    for (int i = 0; i < 4; ++i)
        if (!gCtx[i].used) {
            Context& c = gCtx[i];
            c = Context{};
            c.used = true;
            c.mode = mode;
            c.maxMembers = maxMembers;
            c.port = port;
            c.helloUs = helloUs;
            c.keepAliveUs = keepAliveUs;
            c.retries = retries;
            // Without a value, messages are repeated after half a second; 0 would repeat them on
            // each poll.
            c.resendUs = resendUs ? resendUs : 500000;
            c.handler = handler;
            return i + 1;
        }
    return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
}

int sceNetAdhocMatchingStart(int id, int, int, int, int, int optLen, const void* opt) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    if (c->running) return SCE_NET_ADHOCMATCHING_ERROR_ALREADY_RUNNING;
    if (optLen < 0 || optLen > netadhoc::kMaxPayload || (optLen && !opt)) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
    c->fd = udpOpen(c->port, nullptr);
    // Without an instance udpOpen always fails, so only a failure with one is logged. Start
    // succeeds either way, and udpSendTo sends nothing on -1.
    if (c->fd < 0 && netadhoc::instance()) logf("netadhoc: matching port %u is taken on this instance", c->port);
    c->hello.assign(static_cast<const u8*>(opt), static_cast<const u8*>(opt) + optLen);
    c->lastHello = nowUs() - c->helloUs;  // the first hello goes out at once
    c->running = true;
    return 0;
}

int sceNetAdhocMatchingStop(int id) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    if (!c->running) return SCE_NET_ADHOCMATCHING_ERROR_NOT_RUNNING;
    // The goodbyes need the socket, so they go out before it is closed.
    for (int k = 1; k <= 8; ++k)
        if (c->peers[k].state != kNone) send(*c, k, kBye, 0, nullptr, 0), c->peers[k] = {};
    closeFd(c->fd);
    c->fd = -1;
    c->running = false;
    return 0;
}

int sceNetAdhocMatchingDelete(int id) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    // Stop has to come first; it closes the socket, so clearing the slot leaks no descriptor.
    if (c->running) return SCE_NET_ADHOCMATCHING_ERROR_ALREADY_RUNNING;
    *c = Context{};
    return 0;
}

namespace {
// Null for a MAC that names no instance and for this instance's own; k is then not a usable peer
// number.
Peer* target(Context* c, const u8* mac, int* k) {
    *k = netadhoc::instanceOf(mac);
    return *k && *k != netadhoc::instance() ? &c->peers[*k] : nullptr;
}

// The common checks of a call to one peer: 0 and the context, peer and its
// number, or the error.
int toPeer(int id, const u8* mac, int optLen, const void* opt, Context** c, Peer** p, int* k) {
    *c = ctx(id);
    if (!*c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    if (!(*c)->running) return SCE_NET_ADHOCMATCHING_ERROR_NOT_RUNNING;
    *p = target(*c, mac, k);
    if (!*p) return SCE_NET_ADHOCMATCHING_ERROR_UNKNOWN_TARGET;
    if (optLen < 0 || optLen > netadhoc::kMaxPayload || (optLen && !opt)) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
    return 0;
}
}  // namespace

int sceNetAdhocMatchingSelectTarget(int id, const u8* mac, int optLen, const void* opt) {
    Context* c;
    Peer* p;
    int k;
    if (int e = toPeer(id, mac, optLen, opt, &c, &p, &k)) return e;
    const u8* o = static_cast<const u8*>(opt);
    u64 now = nowUs();
    // One call serves both sides: in mode 1 it accepts a join that has arrived, in the other modes
    // it sends one. A peer in a different state is not ready, so a second call for the same peer
    // fails.
    if (c->mode == 1 && p->state == kRequestReceived) {
        p->state = kAcceptSent;
    } else if (c->mode != 1 && p->state == kNone) {
        p->state = kRequestSent;
        // A fresh peer holds 0 here, which would make a keep-alive due on the next tick. The
        // accepting side set it when the join arrived.
        p->lastKeepAlive = now;
    } else {
        return SCE_NET_ADHOCMATCHING_ERROR_TARGET_NOT_READY;
    }
    // Restarts the silence count; left at 0, it would have the next tick drop the peer.
    p->lastHeard = now;
    p->request.assign(o, o + optLen);
    p->requestSent = now;
    send(*c, k, p->state == kRequestSent ? kJoin : kAccept, 0, o, optLen);
    return 0;
}

int sceNetAdhocMatchingCancelTargetWithOpt(int id, const u8* mac, int optLen, const void* opt) {
    Context* c;
    Peer* p;
    int k;
    if (int e = toPeer(id, mac, optLen, opt, &c, &p, &k)) return e;
    // Sent twice: a cancel is not repeated later.
    send(*c, k, kCancel, 0, opt, optLen);
    send(*c, k, kCancel, 0, opt, optLen);
    // Ends the message quietly: the caller asked for the cancel, so no event 13 is queued, unlike
    // when a cancel is received.
    if (p->busy) {
        p->busy = false;
        p->data.clear();
    }
    dropPeer(*p);
    return 0;
}

int sceNetAdhocMatchingCancelTarget(int id, const u8* mac) { return sceNetAdhocMatchingCancelTargetWithOpt(id, mac, 0, nullptr); }

// Takes one message per peer at a time. The call returns after the first send; event 12 or 13
// later tells how it ended, and until then further calls get DATA_BUSY.
int sceNetAdhocMatchingSendData(int id, const u8* mac, int len, const void* data) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    if (!c->running) return SCE_NET_ADHOCMATCHING_ERROR_NOT_RUNNING;
    int k;
    Peer* p = target(c, mac, &k);
    if (!p) return SCE_NET_ADHOCMATCHING_ERROR_UNKNOWN_TARGET;
    if (len <= 0 || len > netadhoc::kMaxPayload || !data) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
    if (p->state != kEstablished) return SCE_NET_ADHOCMATCHING_ERROR_NOT_ESTABLISHED;
    if (p->busy) return SCE_NET_ADHOCMATCHING_ERROR_DATA_BUSY;
    const u8* d = static_cast<const u8*>(data);
    p->busy = true;
    // The first message gets 1, since the receiver starts with rxSeq 0 and delivers only higher
    // numbers.
    p->txSeq++;
    p->data.assign(d, d + len);
    p->dataSent = nowUs();
    p->tries = 1;
    send(*c, k, kData, p->txSeq, d, len);
    return 0;
}

// Stops the resends without an event; the peer may already have the message. txSeq is not taken
// back, so after aborting 5 the next message is 6 and a late acknowledgement of 5 matches nothing.
int sceNetAdhocMatchingAbortSendData(int id, const u8* mac) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    int k;
    Peer* p = target(c, mac, &k);
    if (!p) return SCE_NET_ADHOCMATCHING_ERROR_UNKNOWN_TARGET;
    p->busy = false;
    p->data.clear();
    return 0;
}

// The new payload goes out with the next hello that falls due; none is sent for the change itself.
int sceNetAdhocMatchingSetHelloOpt(int id, int optLen, const void* opt) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    if (!c->running) return SCE_NET_ADHOCMATCHING_ERROR_NOT_RUNNING;
    if (optLen < 0 || optLen > netadhoc::kMaxPayload || (optLen && !opt)) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
    c->hello.assign(static_cast<const u8*>(opt), static_cast<const u8*>(opt) + optLen);
    return 0;
}

// Writes 12-byte records, this instance first and then the established peers in instance order. A
// null buffer asks only for the size: two peers give 36.
int sceNetAdhocMatchingGetMembers(int id, int* length, void* buffer) {
    Context* c = ctx(id);
    if (!c) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ID;
    if (!length) return SCE_NET_ADHOCMATCHING_ERROR_INVALID_ARG;
    int need = 12 * (1 + established(*c));
    if (!buffer) {
        *length = need;
        return 0;
    }
    // Only whole records are written: a length of 30 has room for two, and 24 is reported back.
    int room = *length / 12, n = 0;
    u8* out = static_cast<u8*>(buffer);
    // Each record is zero but for the MAC at offset 4.
    auto put = [&](int k) {
        if (n >= room) return;
        std::memset(out + 12 * n, 0, 12);
        netadhoc::macOf(k, out + 12 * n + 4);
        n++;
    };
    put(netadhoc::instance());
    for (int k = 1; k <= 8; ++k)
        if (c->peers[k].state == kEstablished) put(k);
    *length = 12 * n;
    return 0;
}
