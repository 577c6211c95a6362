/*
 * Carries the console's ad hoc networking over loopback sockets: instance k owns 127.0.0.k, and
 * MAC addresses are built from k and read back into it. PDP ids stand for UDP sockets whose
 * datagrams carry a header that udpRecv checks, PTP ids for non-blocking TCP sockets. Group and
 * matching events are queued by the calls that cause them and run by pump(), so handlers fire only
 * when the program pumps. The socket tables, group and queue are shared state that reset() clears;
 * configure() must choose an instance from 1 to 8 before a socket can be opened.
 */
#include "console/netadhoc/internal.h"

#include "console/kernel.h"
#include "console/log.h"
#include "console/netsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace netadhoc::detail {
namespace {

// 1-8, or 0 for no network.
int gInstance = 0;
// Added to a nonzero port before it goes to the kernel and taken off those udpOpen and udpRecv
// report.
u16 gShift = 0;
bool gIpMacs = false;
bool gNetInited = false, gAdhocInited = false, gCtlInited = false;
// 1 while a group is joined, else 0.
int gCtlState = 0;
// Eight characters and the terminator.
char gGroup[9] = {};
struct CtlHandler {
    SceNetAdhocctlHandler fn = nullptr;
    void* arg = nullptr;
};
// A handler's id is its index here; a null fn marks a free slot.
CtlHandler gHandlers[4];
std::deque<std::function<void()>> gEvents;
Drops gDrops;

// fd -1 marks a free slot, and an id is the index plus one. The port is kept as callers know it,
// without the shift.
struct PdpSocket {
    int fd = -1;
    u16 port = 0;
};
PdpSocket gPdp[16];

// A socket either listens or carries one connection. An opened one moves from neither flag through
// connecting to connected, while an accepted one starts out connected. The peer's instance and
// port are kept for the connect call.
struct PtpSocket {
    int fd = -1;
    bool listen = false, connecting = false, connected = false;
    int peer = 0;
    u16 peerPort = 0, port = 0;
};
PtpSocket gPtp[32];

// The 32-bit FNV-1a hash of the group name. 0 is turned into 1 because a group hash of 0 means
// that no group is joined.
u32 fnv(const char* s) {
    u32 h = 2166136261u;
    for (; *s; ++s) h = (h ^ u8(*s)) * 16777619u;
    return h ? h : 1;
}

// The handler table is read when the event runs, not when it is queued: a handler added in between
// gets the event, one removed does not.
void ctlEvent(int event, int error) {
    queueEvent([event, error] {
        for (auto& h : gHandlers)
            if (h.fn) h.fn(event, error, h.arg);
    });
}

// Port 0 stays 0: the kernel picks one, reported less the shift (u16 arithmetic wraps back).
sockaddr_in addrOf(int k, u16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The sum wraps at 16 bits: port 60000 with shift 10000 becomes 4464, and udpOpen and udpRecv
    // get 60000 back by subtracting 10000 from 4464.
    a.sin_port = htons(port ? u16(port + gShift) : 0);
    a.sin_addr.s_addr = htonl(ipOfInstance(k));
    return a;
}


}  // namespace

u64 nowUs() {
    // Follows the console's clock while its kernel runs. The steady clock used otherwise does not
    // jump when the wall clock is set, so intervals hold.
    if (kernel::running()) return kernel::now();
    using namespace std::chrono;
    return u64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

u16 portShift() { return gShift; }
u32 ipOfInstance(int k) { return k >= 1 && k <= 8 ? 0x7F000000u | u32(k) : 0; }
int instanceOfIp(u32 ip) { return (ip & 0xFFFFFF00u) == 0x7F000000u && (ip & 0xFF) >= 1 && (ip & 0xFF) <= 8 ? int(ip & 0xFF) : 0; }
// Stands for the group in each frame, so instances with different group names ignore each other.
u32 groupHash() { return gCtlState == 1 && gGroup[0] ? fnv(gGroup) : 0; }
Drops& dropCounts() { return gDrops; }
void queueEvent(std::function<void()> fn) { gEvents.push_back(std::move(fn)); }

int udpOpen(u16 port, u16* bound) {
    // Without an instance there is no address to bind to.
    if (!gInstance) return -1;
    int fd = nsock::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in a = addrOf(gInstance, port);
    if (nsock::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
        nsock::close(fd);
        return -1;
    }
    socklen_t n = sizeof a;
    // Needed for port 0, where only the kernel knows which port it picked.
    nsock::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    if (bound) *bound = u16(ntohs(a.sin_port) - gShift);  // wraps back to the port peers send to
    return fd;
}

// Checks the destination and puts the frame header before the payload, all in one datagram. True
// means that the kernel took it, not that it arrived.
bool udpSendTo(int fd, int k, u16 port, FrameKind kind, const void* data, u32 size) {
    // Keeps header and payload within the buffer below.
    if (fd < 0 || size > 65000) return false;
    if (!allowed(ipOfInstance(k), "udp send")) return false;
    u8 buf[kFrameSize + 65000];
    // Outside a group this is 0, and receivers drop such a frame.
    u32 magic = kFrameMagic, group = groupHash();
    // Layout: magic at 0, group at 4, kind at 8, sending instance at 9, two zero bytes, payload
    // from 12.
    std::memcpy(buf, &magic, 4);
    std::memcpy(buf + 4, &group, 4);
    buf[8] = kind;
    buf[9] = u8(gInstance);
    buf[10] = buf[11] = 0;
    if (size) std::memcpy(buf + kFrameSize, data, size);
    sockaddr_in a = addrOf(k, port);
    return nsock::sendto(fd, buf, kFrameSize + size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), sizeof a) >= 0;
}

// Reads until a datagram passes the checks or none is left. Those that fail are counted and
// skipped, so a stray one does not hide a good one behind it.
int udpRecv(int fd, FrameKind kind, u8* out, int cap, int* from, u16* fromPort) {
    static u8 buf[kFrameSize + 65536];
    for (;;) {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ssize_t r = nsock::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &n);
        // An empty queue and a socket error look alike to the caller.
        if (r < 0) return -1;
        int k = instanceOfIp(ntohl(a.sin_addr.s_addr));
        u32 magic, group;
        if (r < kFrameSize) {
            gDrops.shortFrame++;
            continue;
        }
        std::memcpy(&magic, buf, 4);
        std::memcpy(&group, buf + 4, 4);
        // The wrong kind counts here as well, such as a matching message that reaches a PDP port.
        if (magic != kFrameMagic || buf[8] != kind) {
            gDrops.badMagic++;
            continue;
        }
        // The sender is known by its source address, which is why each socket is bound to its own
        // instance's address.
        if (!k || k == gInstance) {
            gDrops.badPeer++;
            continue;
        }
        // The test for 0 matters when neither side is in a group: the two hashes would be equal,
        // yet nothing may pass.
        if (group != groupHash() || group == 0) {
            gDrops.otherGroup++;
            continue;
        }
        int size = int(r) - kFrameSize;
        // A payload too large for the caller is dropped whole, not cut short, and the search goes
        // on.
        if (size > cap) {
            gDrops.badLength++;
            logf("netadhoc: datagram of %d bytes from 127.0.0.%d over the %d-byte buffer, dropped", size, k, cap);
            continue;
        }
        std::memcpy(out, buf + kFrameSize, size);
        *from = k;
        if (fromPort) *fromPort = u16(ntohs(a.sin_port) - gShift);
        return size;
    }
}

// Accepts -1, so loops over a table may pass free slots.
void closeFd(int fd) {
    if (fd >= 0) nsock::close(fd);
}

}  // namespace netadhoc::detail

using namespace netadhoc::detail;

namespace netadhoc {

bool configure(int k) {
    if (k < 0 || k > 8) return false;
    // Open sockets are bound to the old instance's address, so they are closed before the number
    // changes.
    reset();
    gInstance = k;
    return true;
}
int instance() { return gInstance; }
// Set it before opening sockets: those already bound keep their port, while later sends and
// reports use the new shift. reset() leaves it alone.
void setPortShift(u16 shift) { gShift = shift; }

void setIpMacs(bool on) { gIpMacs = on; }

// Instance 3 is 02:00:00:00:00:03, or the bytes 127, 0, 0, 3, 0, 0 when IP MACs are on.
void macOf(int k, u8* mac) {
    if (gIpMacs) {
        const u8 ip[6] = {127, 0, 0, u8(k), 0, 0};
        std::memcpy(mac, ip, 6);
        return;
    }
    const u8 m[6] = {0x02, 0, 0, 0, 0, u8(k)};
    std::memcpy(mac, m, 6);
}

// The inverse of macOf. It takes both forms whatever the current setting, and returns 0 for null,
// broadcast and other foreign addresses.
int instanceOf(const u8* mac) {
    if (!mac) return 0;
    // The internet mode's form: the IPv4 address 127.0.0.k and two zero bytes.
    if (mac[0] == 127 && !mac[1] && !mac[2] && !mac[4] && !mac[5]) return mac[3] >= 1 && mac[3] <= 8 ? mac[3] : 0;
    if (mac[0] != 0x02 || mac[1] || mac[2] || mac[3] || mac[4]) return 0;
    return mac[5] >= 1 && mac[5] <= 8 ? mac[5] : 0;
}

bool allowed(u32 ip, const char* what) {
    if (instanceOfIp(ip)) return true;
    gDrops.refused++;
    logf("netadhoc: %s to %u.%u.%u.%u refused: only 127.0.0.1-8 are reachable", what, ip >> 24, (ip >> 16) & 0xFF,
         (ip >> 8) & 0xFF, ip & 0xFF);
    return false;
}

void pump() {
    // Comes first, so events from messages received now run in this same call.
    matchingPoll();
    // Events queued by a handler run in the next pump.
    size_t n = gEvents.size();
    // A handler may call reset(), which empties the queue, so the saved count alone is not enough.
    for (size_t i = 0; i < n && !gEvents.empty(); ++i) {
        // Taken out of the queue before it runs: the handler may add to the queue or clear it,
        // which must not touch the function being executed.
        auto fn = std::move(gEvents.front());
        gEvents.pop_front();
        fn();
    }
}

// Returns to the state before any init call. The instance number, port shift and drop counts stay,
// so counts add up over several resets.
void reset() {
    matchingReset();
    for (auto& p : gPdp) closeFd(p.fd), p = {};
    for (auto& p : gPtp) closeFd(p.fd), p = {};
    for (auto& h : gHandlers) h = {};
    gEvents.clear();
    gNetInited = gAdhocInited = gCtlInited = false;
    gCtlState = 0;
    gGroup[0] = 0;
    gIpMacs = false;
}

Drops drops() { return gDrops; }

std::string dropsText() {
    char b[200];
    std::snprintf(b, sizeof b, "short %u, bad magic %u, other group %u, bad length %u, bad peer %u, refused %u",
                  gDrops.shortFrame, gDrops.badMagic, gDrops.otherGroup, gDrops.badLength, gDrops.badPeer,
                  gDrops.refused);
    return b;
}

}  // namespace netadhoc

int sceNetInit(int, int, int, int, int) {
    if (gNetInited) return s32(0x80410001);
    gNetInited = true;
    return 0;
}
int sceNetTerm() {
    gNetInited = false;
    return 0;
}
int sceNetGetLocalEtherAddr(u8* mac) {
    if (!mac) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    // Without an instance this is the MAC for 0, which instanceOf maps to no peer.
    netadhoc::macOf(gInstance, mac);
    return 0;
}
int sceNetAdhocInit() {
    if (gAdhocInited) return SCE_NET_ADHOC_ERROR_ALREADY_INITIALIZED;
    gAdhocInited = true;
    return 0;
}
// Closes the PDP and PTP sockets still open, so their ids stop working. Matching contexts have
// their own Term.
int sceNetAdhocTerm() {
    for (auto& p : gPdp) closeFd(p.fd), p = {};
    for (auto& p : gPtp) closeFd(p.fd), p = {};
    gAdhocInited = false;
    return 0;
}

int sceNetAdhocctlInit(int, int, const SceNetAdhocctlAdhocId*) {
    if (gCtlInited) return SCE_NET_ADHOCCTL_ERROR_ALREADY_INITIALIZED;
    gCtlInited = true;
    gCtlState = 0;
    return 0;
}
// Leaves the group without queuing event 2. The handlers stay registered.
int sceNetAdhocctlTerm() {
    gCtlInited = false;
    gCtlState = 0;
    gGroup[0] = 0;
    return 0;
}

// Returns at once; the outcome arrives as an event through pump(). Joining needs no other instance
// to be present, since a group is just a name that frames are matched by.
int sceNetAdhocctlConnect(const char* name) {
    if (!gCtlInited) return SCE_NET_ADHOCCTL_ERROR_NOT_INITIALIZED;
    if (!name) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    if (!gInstance) {
        // No network here: the caller sees an error event, not a silent wait.
        ctlEvent(0, SCE_NET_ADHOCCTL_ERROR_WLAN_SWITCH_OFF);
        return 0;
    }
    // Only eight characters count: LOBBY_0001 and LOBBY_0002 both become LOBBY_00 and are the same
    // group.
    std::snprintf(gGroup, sizeof gGroup, "%.8s", name);
    gCtlState = 1;
    ctlEvent(1, 0);
    return 0;
}

int sceNetAdhocctlDisconnect() {
    if (!gCtlInited) return SCE_NET_ADHOCCTL_ERROR_NOT_INITIALIZED;
    // Event 2 is queued only when a group was joined, so a repeated call raises nothing.
    bool was = gCtlState == 1;
    gCtlState = 0;
    gGroup[0] = 0;
    if (was) ctlEvent(2, 0);
    return 0;
}

int sceNetAdhocctlGetState(int* state) {
    if (!state) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    *state = gCtlState;
    return 0;
}

// Returns an id from 0 to 3, unlike socket ids, which start at 1.
int sceNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg) {
    for (int i = 0; i < 4; ++i)
        if (!gHandlers[i].fn) {
            gHandlers[i] = {handler, arg};
            return i;
        }
    return SCE_NET_ADHOCCTL_ERROR_HANDLER_MAX;
}

// Events already queued no longer reach the handler either, as the table is read when they run.
int sceNetAdhocctlDelHandler(int id) {
    if (id < 0 || id >= 4) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    gHandlers[id] = {};
    return 0;
}

// PDP -------------------------------------------------------------------------

int sceNetAdhocPdpCreate(const u8*, u16 port, u32, int) {
    if (!gAdhocInited) return SCE_NET_ADHOC_ERROR_NOT_INITIALIZED;
    for (int i = 0; i < 16; ++i)
        if (gPdp[i].fd < 0) {
            u16 bound = 0;
            int fd = udpOpen(port, &bound);
            // udpOpen reports every failure as -1, so the instance number tells no network apart
            // from a port that could not be bound.
            if (fd < 0) return gInstance ? SCE_NET_ADHOC_ERROR_PORT_IN_USE : SCE_NET_ADHOC_ERROR_INVALID_ADDR;
            // Stores the port actually bound, so a socket created with port 0 shows the kernel's
            // choice in GetPdpStat.
            gPdp[i] = {fd, bound};
            return i + 1;
        }
    return SCE_NET_ADHOC_ERROR_NOT_ENOUGH_SPACE;
}

namespace {
// Null for an id out of range and for a slot that is closed.
PdpSocket* pdp(int id) { return id >= 1 && id <= 16 && gPdp[id - 1].fd >= 0 ? &gPdp[id - 1] : nullptr; }
}  // namespace

int sceNetAdhocPdpDelete(int id, int) {
    PdpSocket* s = pdp(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    closeFd(s->fd);
    *s = {};
    return 0;
}

// Sends to one instance, or to all the others for the broadcast MAC. The return value is the size
// asked for and says nothing about delivery.
int sceNetAdhocPdpSend(int id, const u8* mac, u16 port, const void* data, u32 size, u32, int) {
    PdpSocket* s = pdp(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (!mac || !port) return SCE_NET_ADHOC_ERROR_INVALID_ADDR;
    if (size > 2048 || (size && !data)) return SCE_NET_ADHOC_ERROR_INVALID_DATALEN;
    static const u8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (std::memcmp(mac, kBroadcast, 6) == 0) {
        // Broadcast is one datagram to each other instance; whoever is not running simply does not
        // get it.
        for (int k = 1; k <= 8; ++k)
            if (k != gInstance) udpSendTo(s->fd, k, port, kPdp, data, size);
        return int(size);
    }
    int k = netadhoc::instanceOf(mac);
    if (!k) {
        dropCounts().refused++;
        logf("netadhoc: PDP send to a MAC outside the eight instances refused");
        return SCE_NET_ADHOC_ERROR_INVALID_ADDR;
    }
    udpSendTo(s->fd, k, port, kPdp, data, size);
    return int(size);
}

// Does not wait, whatever the time-out arguments say. When nothing is there, size, mac and port
// keep their values; an empty datagram is a success with 0 bytes.
int sceNetAdhocPdpRecv(int id, u8* mac, u16* port, void* buffer, int* size, u32, int) {
    PdpSocket* s = pdp(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (!size || *size < 0 || (!buffer && *size)) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    int from = 0;
    u16 fromPort = 0;
    int n = udpRecv(s->fd, kPdp, static_cast<u8*>(buffer), *size, &from, &fromPort);
    if (n < 0) return SCE_NET_ADHOC_ERROR_WOULD_BLOCK;
    *size = n;
    if (mac) netadhoc::macOf(from, mac);
    if (port) *port = fromPort;
    return n;
}

// With a null stat it reports only the bytes needed. Otherwise it fills as many whole records as
// fit, in slot order, and sets size to what was written.
int sceNetAdhocGetPdpStat(int* size, SceNetAdhocPdpStat* stat) {
    if (!size) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    int count = 0;
    for (auto& p : gPdp) count += p.fd >= 0;
    int need = count * int(sizeof(SceNetAdhocPdpStat));
    if (!stat) {
        *size = need;
        return 0;
    }
    int room = *size / int(sizeof(SceNetAdhocPdpStat)), n = 0;
    for (int i = 0; i < 16 && n < room; ++i)
        if (gPdp[i].fd >= 0) {
            SceNetAdhocPdpStat& e = stat[n++];
            e = {};
            e.id = i + 1;
            netadhoc::macOf(gInstance, e.mac);
            e.port = gPdp[i].port;
        }
    *size = n * int(sizeof(SceNetAdhocPdpStat));
    return 0;
}

// PTP -------------------------------------------------------------------------

namespace {

// Null for an id out of range and for a free slot.
PtpSocket* ptp(int id) { return id >= 1 && id <= 32 && gPtp[id - 1].fd >= 0 ? &gPtp[id - 1] : nullptr; }

// Takes over the descriptor: on success the slot owns it, and with a full table it is closed here,
// so callers must not close it again.
int ptpSlot(int fd) {
    for (int i = 0; i < 32; ++i)
        if (gPtp[i].fd < 0) {
            gPtp[i] = {};
            gPtp[i].fd = fd;
            return i + 1;
        }
    closeFd(fd);
    return SCE_NET_ADHOC_ERROR_NOT_ENOUGH_SPACE;
}

// Makes a non-blocking TCP socket bound to this instance's address. The binding also matters for
// outgoing connections, because the accepting side finds the peer's instance from the source
// address.
int tcpSocket(u16 port) {
    int fd = nsock::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Allows a port to be bound again while old connections on it are still in TIME_WAIT.
    nsock::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Sends small messages at once instead of gathering them.
    nsock::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a = addrOf(gInstance, port);
    if (nsock::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
        nsock::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int sceNetAdhocPtpListen(const u8*, u16 port, u32, u32, int, int backlog, int) {
    if (!gAdhocInited) return SCE_NET_ADHOC_ERROR_NOT_INITIALIZED;
    if (!gInstance) return SCE_NET_ADHOC_ERROR_INVALID_ADDR;
    int fd = tcpSocket(port);
    if (fd < 0) return SCE_NET_ADHOC_ERROR_PORT_IN_USE;
    if (nsock::listen(fd, backlog > 0 ? backlog : 1) < 0) {
        nsock::close(fd);
        return SCE_NET_ADHOC_ERROR_PORT_IN_USE;
    }
    int id = ptpSlot(fd);
    if (id > 0) gPtp[id - 1].listen = true, gPtp[id - 1].port = port;
    return id;
}

// Gives the connection an id of its own, while the listener stays open for more. Nothing waiting
// is WOULD_BLOCK; other failures are SOCKET_ALERTED.
int sceNetAdhocPtpAccept(int id, u8* mac, u16* port, u32, int) {
    PtpSocket* s = ptp(id);
    if (!s || !s->listen) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    for (;;) {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        int fd = nsock::accept4(s->fd, reinterpret_cast<sockaddr*>(&a), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? SCE_NET_ADHOC_ERROR_WOULD_BLOCK
                                                                    : SCE_NET_ADHOC_ERROR_SOCKET_ALERTED;
        int k = instanceOfIp(ntohl(a.sin_addr.s_addr));
        if (!k) {
            dropCounts().badPeer++;
            logf("netadhoc: PTP connection from outside the eight instances closed");
            nsock::close(fd);
            // Looks for the next waiting connection, so an outsider does not hide a valid one.
            continue;
        }
        int one = 1;
        nsock::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int nid = ptpSlot(fd);
        // ptpSlot has already closed the connection when the table is full.
        if (nid < 0) return nid;
        gPtp[nid - 1].connected = true;
        gPtp[nid - 1].peer = k;
        gPtp[nid - 1].peerPort = ntohs(a.sin_port);
        if (mac) netadhoc::macOf(k, mac);
        if (port) *port = ntohs(a.sin_port);
        return nid;
    }
}

// Only binds a socket and notes the destination; sceNetAdhocPtpConnect makes the connection.
int sceNetAdhocPtpOpen(const u8*, u16 srcPort, const u8* dstMac, u16 dstPort, u32, u32, int, int) {
    if (!gAdhocInited) return SCE_NET_ADHOC_ERROR_NOT_INITIALIZED;
    int k = netadhoc::instanceOf(dstMac);
    if (!gInstance || !k) {
        if (gInstance) dropCounts().refused++, logf("netadhoc: PTP open to a MAC outside the eight instances refused");
        return SCE_NET_ADHOC_ERROR_INVALID_ADDR;
    }
    int fd = tcpSocket(srcPort);
    if (fd < 0) return SCE_NET_ADHOC_ERROR_PORT_IN_USE;
    int id = ptpSlot(fd);
    if (id > 0) gPtp[id - 1].peer = k, gPtp[id - 1].peerPort = dstPort;
    return id;
}

// Meant to be called repeatedly. The first call starts the connection, later ones test it without
// waiting and return WOULD_BLOCK until it is decided. Once connected, further calls return 0.
int sceNetAdhocPtpConnect(int id, u32, int) {
    PtpSocket* s = ptp(id);
    if (!s || s->listen) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (s->connected) return 0;
    if (!s->connecting) {
        if (!netadhoc::allowed(ipOfInstance(s->peer), "PTP connect")) return SCE_NET_ADHOC_ERROR_INVALID_ADDR;
        sockaddr_in a = addrOf(s->peer, s->peerPort);
        if (nsock::connect(s->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            s->connected = true;
            return 0;
        }
        // EINPROGRESS is the normal answer of a non-blocking connect; anything else is a real
        // failure.
        if (errno != EINPROGRESS) return SCE_NET_ADHOC_ERROR_DISCONNECTED;
        s->connecting = true;
        return SCE_NET_ADHOC_ERROR_WOULD_BLOCK;
    }
    // The socket turns writable when the attempt ends, whether it succeeded or failed; SO_ERROR
    // below tells which.
    pollfd p{s->fd, POLLOUT, 0};
    if (nsock::poll(&p, 1, 0) <= 0) return SCE_NET_ADHOC_ERROR_WOULD_BLOCK;
    int err = 0;
    socklen_t n = sizeof err;
    nsock::getsockopt(s->fd, SOL_SOCKET, SO_ERROR, &err, &n);
    // Cleared on both outcomes: after a refusal the next call has to start a new connect.
    s->connecting = false;
    if (err) {
        // Refused (nobody listens yet): a fresh socket tries again.
        int fd = tcpSocket(0);
        if (fd < 0) return SCE_NET_ADHOC_ERROR_DISCONNECTED;
        nsock::close(s->fd);
        // The id and the stored peer stay the same; only the descriptor is replaced.
        s->fd = fd;
        return SCE_NET_ADHOC_ERROR_WOULD_BLOCK;
    }
    s->connected = true;
    return 0;
}

// May accept only part of the data: if 4096 bytes are offered and 1000 taken, it returns 0 with
// size 1000, and the caller sends the rest.
int sceNetAdhocPtpSend(int id, const void* data, int* size, u32, int) {
    PtpSocket* s = ptp(id);
    if (!s || s->listen) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (!size || *size < 0 || (*size && !data)) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    if (!s->connected) return SCE_NET_ADHOC_ERROR_NOT_CONNECTED;
    if (*size == 0) return 0;
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    ssize_t n = nsock::send(s->fd, data, size_t(*size), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? SCE_NET_ADHOC_ERROR_WOULD_BLOCK
                                                               : SCE_NET_ADHOC_ERROR_DISCONNECTED;
    *size = int(n);
    return 0;
}

int sceNetAdhocPtpRecv(int id, void* buffer, int* size, u32, int) {
    PtpSocket* s = ptp(id);
    if (!s || s->listen) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    if (!size || *size < 0 || (*size && !buffer)) return SCE_NET_ADHOC_ERROR_INVALID_ARG;
    if (!s->connected) return SCE_NET_ADHOC_ERROR_NOT_CONNECTED;
    // A size of 0 asks about the state only. One byte is peeked, not consumed, because a
    // zero-length read could not tell waiting data from a closed connection.
    u8 probe;
    void* dst = *size ? buffer : &probe;
    size_t cap = *size ? size_t(*size) : 1;
    ssize_t n = nsock::recv(s->fd, dst, cap, MSG_DONTWAIT | (*size ? 0 : MSG_PEEK));
    // At least one byte was asked for, so 0 can only mean that the peer has closed its side.
    if (n == 0) return SCE_NET_ADHOC_ERROR_DISCONNECTED;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? SCE_NET_ADHOC_ERROR_WOULD_BLOCK
                                                               : SCE_NET_ADHOC_ERROR_DISCONNECTED;
    *size = *size ? int(n) : 0;
    return 0;
}

// Works for listeners and connections alike; connections accepted from a closed listener live on
// in their own slots.
int sceNetAdhocPtpClose(int id, int) {
    PtpSocket* s = ptp(id);
    if (!s) return SCE_NET_ADHOC_ERROR_INVALID_SOCKET_ID;
    closeFd(s->fd);
    *s = {};
    return 0;
}
