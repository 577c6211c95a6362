/*
 * Stands in for the console's UDP sockets and access-point control on top of the nsock calls. A
 * socket number is an index into gFds plus one, and ports get portShift() added on the way out and
 * taken off on receipt, so callers see their own numbers. Failing socket calls leave their reason
 * in gErrno and return -1, while the access-point calls return their error code directly. Changes
 * of the access-point state reach the handlers as queued events.
 */
#include "console/netinet.h"

#include "console/log.h"
#include "console/netsock.h"
#include "console/netadhoc/internal.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace netadhoc::detail;

namespace {

bool gInet = false, gApctl = false;
int gApState = 0, gErrno = 0;
int gFds[16];
// Static storage starts as zero, and 0 is a valid descriptor that slot would take for an open
// socket, so every entry is set to -1, the mark of a free slot.
bool gFdsReady = [] {
    for (int& f : gFds) f = -1;
    return true;
}();
struct Handler {
    SceNetApctlHandler fn = nullptr;
    void* arg = nullptr;
};
Handler gHandlers[4];

// The four values are copied into the event, but the handler table is read when the event runs: a
// handler deleted in between is no longer called.
void post(int oldState, int newState, int event, int error) {
    queueEvent([=] {
        for (auto& h : gHandlers)
            if (h.fn) h.fn(oldState, newState, event, error, h.arg);
    });
}

// Number 3 is gFds[2]; a number out of range or a free slot gives null.
int* slot(int s) { return s >= 1 && s <= 16 && gFds[s - 1] >= 0 ? &gFds[s - 1] : nullptr; }

int fail(int e) {
    gErrno = e;
    return -1;
}

}  // namespace

int sceNetInetInit() {
    if (gInet) return s32(0x80410003);
    gInet = true;
    return 0;
}

int sceNetInetTerm() {
    for (int& f : gFds) closeFd(f), f = -1;
    gInet = false;
    return 0;
}

int sceNetInetSocket(int domain, int type, int) {
    if (!gInet) return fail(EINVAL);
    if (domain != 2 || type != 2) return fail(EPROTONOSUPPORT);  // UDP over IPv4 only
    if (!netadhoc::instance()) return fail(ENETDOWN);
    for (int i = 0; i < 16; ++i)
        if (gFds[i] < 0) {
            int fd = nsock::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) return fail(errno);
            gFds[i] = fd;
            return i + 1;
        }
    return fail(EMFILE);
}

int sceNetInetBind(int s, const SceNetInetSockaddrIn* addr, u32) {
    int* fd = slot(s);
    if (!fd || !addr) return fail(EBADF);
    u32 ip = ntohl(addr->addr);
    if (ip != 0 && ip != ipOfInstance(netadhoc::instance())) {
        netadhoc::allowed(ip, "inet bind");
        return fail(EADDRNOTAVAIL);
    }
    // Never the wildcard: this instance's own loopback address.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 stays 0, which asks for a free port; with the shift added it would name a fixed one.
    a.sin_port = addr->port ? htons(u16(ntohs(addr->port) + portShift())) : 0;
    a.sin_addr.s_addr = htonl(ipOfInstance(netadhoc::instance()));
    if (nsock::bind(*fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) return fail(errno);
    return 0;
}

int sceNetInetSendto(int s, const void* data, u32 size, int, const SceNetInetSockaddrIn* to, u32) {
    int* fd = slot(s);
    if (!fd || !to || (size && !data)) return fail(EBADF);
    u32 ip = ntohl(to->addr);
    auto one = [&](u32 dst) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(u16(ntohs(to->port) + portShift()));
        a.sin_addr.s_addr = htonl(dst);
        return nsock::sendto(*fd, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), sizeof a);
    };
    // A broadcast becomes one datagram to each of the other seven instances. Their results are
    // ignored, so the call reports the full size even when nobody listens.
    if (ip == 0xFFFFFFFFu) {
        for (int k = 1; k <= 8; ++k)
            if (k != netadhoc::instance()) one(ipOfInstance(k));
        return int(size);
    }
    if (!netadhoc::allowed(ip, "inet send")) return fail(SCE_NET_INET_EHOSTUNREACH);
    return one(ip) < 0 ? fail(errno) : int(size);
}

int sceNetInetRecvfrom(int s, void* buffer, u32 size, int, SceNetInetSockaddrIn* from, u32* len) {
    int* fd = slot(s);
    if (!fd) return fail(EBADF);
    // A datagram from any other address is consumed and dropped, then the next is read; the loop
    // ends with one from an instance or with an error such as an empty queue.
    for (;;) {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ssize_t r = nsock::recvfrom(*fd, buffer, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &n);
        if (r < 0) return fail(errno == EAGAIN ? SCE_NET_INET_EWOULDBLOCK : errno);
        if (!instanceOfIp(ntohl(a.sin_addr.s_addr))) continue;  // only the eight instances are heard
        // The shift is taken off the port, so the address can be handed to sceNetInetSendto as it
        // is, which adds it again.
        if (from) {
            *from = SceNetInetSockaddrIn{16, 2, htons(u16(ntohs(a.sin_port) - portShift())), a.sin_addr.s_addr, {}};
            if (len) *len = 16;
        }
        return int(r);
    }
}

int sceNetInetClose(int s) {
    int* fd = slot(s);
    if (!fd) return fail(EBADF);
    closeFd(*fd);
    *fd = -1;
    return 0;
}

int sceNetInetGetErrno() { return gErrno; }

int sceNetApctlInit(int, int) {
    if (gApctl) return SCE_NET_APCTL_ERROR_ALREADY_INITIALIZED;
    gApctl = true;
    gApState = 0;
    return 0;
}

int sceNetApctlTerm() {
    gApctl = false;
    gApState = 0;
    for (auto& h : gHandlers) h = {};
    return 0;
}

int sceNetApctlConnect(int) {
    if (!gApctl) return SCE_NET_APCTL_ERROR_NOT_INITIALIZED;
    // Without an instance the call itself succeeds and the failure arrives as event 6.
    if (!netadhoc::instance()) {
        post(gApState, 0, 6, s32(0x80410A06));
        return 0;
    }
    int old = gApState;
    gApState = 4;
    post(old, 4, 1, 0);
    return 0;
}

int sceNetApctlDisconnect() {
    if (!gApctl) return SCE_NET_APCTL_ERROR_NOT_INITIALIZED;
    // Posted before the state is cleared, because the event carries the old state. Disconnecting
    // twice posts only one event.
    if (gApState != 0) post(gApState, 0, 5, 0);
    gApState = 0;
    return 0;
}

int sceNetApctlGetState(int* state) {
    if (!gApctl) return SCE_NET_APCTL_ERROR_NOT_INITIALIZED;
    if (state) *state = gApState;
    return 0;
}

int sceNetApctlAddHandler(SceNetApctlHandler handler, void* arg) {
    for (int i = 0; i < 4; ++i)
        if (!gHandlers[i].fn) {
            // The slot's index is the id that sceNetApctlDelHandler takes.
            gHandlers[i] = {handler, arg};
            return i;
        }
    return s32(0x80410A0B);
}

int sceNetApctlDelHandler(int id) {
    if (id < 0 || id >= 4) return s32(0x80410A0B);
    gHandlers[id] = {};
    return 0;
}

namespace netinet {
void injectError(s32 code) {
    int old = gApState;
    gApState = 0;
    post(old, 0, 6, code);
}
void reset() {
    sceNetInetTerm();
    sceNetApctlTerm();
}
}  // namespace netinet
