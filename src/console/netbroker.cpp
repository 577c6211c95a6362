// The broker's connection, the stepped clock's gate and the virtual sockets.
//
// Virtual sockets live only on console threads and in the gate, which runs
// while every console thread waits, so they need no lock.
#include "console/netbroker.h"

#include "console/log.h"
#include "console/netadhoc/internal.h"
#include "console/netbroker_wire.h"
#include "console/netsock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <deque>
#include <map>
#include <memory>
#include <thread>

namespace {

// Virtual descriptors count up from 16777216, far above what the kernel normally hands out, so the
// number alone tells which kind a descriptor is.
constexpr int kVirtualBase = 1 << 24;
constexpr int kGrantWaitMs = 60000;  // the broker's own watchdog acts long before this
constexpr u16 kFirstAutoPort = 49152;

int gFd = -1;
int gInstance = 0;
u32 gNextConn = 1;
u16 gNextPort = kFirstAutoPort;
netbroker::Counts gCounts;

// Only streams move through these states. Datagram sockets and listeners stay Idle, an accepted
// stream starts out Connected, and an opener goes from Connecting to Connected or Refused once the
// broker's answer is delivered.
enum class St { Idle, Connecting, Connected, Refused };

struct Datagram {
    int from = 0;
    u16 fromPort = 0;
    std::vector<u8> data;
};

// One emulated socket, datagram or stream by dgram. Ports are kept without the port shift, as the
// frames carry them. Both ends of a stream share conn and differ in opener. A listener's accepted
// holds ids that already have their own entry in gSocks, so bytes can pile up there before
// accept4() is called.
struct VSock {
    bool dgram = false, bound = false, listening = false, opener = false, peerClosed = false;
    u16 port = 0;
    St st = St::Idle;
    u32 conn = 0;
    int peer = 0;
    u16 peerPort = 0;
    std::deque<Datagram> inbox;
    std::deque<u8> bytes;
    std::deque<int> accepted;
};

std::map<int, std::unique_ptr<VSock>> gSocks;
int gNextFd = kVirtualBase;

// Goes by the number and not by whether the entry exists: a closed virtual descriptor still counts
// as virtual and gets EBADF, and never reaches a system call.
bool isVirtual(int fd) { return fd >= kVirtualBase; }

VSock* vs(int fd) {
    auto it = gSocks.find(fd);
    return it == gSocks.end() ? nullptr : it->second.get();
}

int fail(int e) {
    errno = e;
    return -1;
}

// Ends the process with status 3, so callers need no error path after it. _Exit runs no
// destructors or exit handlers, hence the explicit flushes.
[[noreturn]] void lost(const char* why) {
    // A refusal may wait behind the closed connection: it says more.
    static u8 buf[netwire::kHeadSize + 512];
    std::string refused;
    // MSG_DONTWAIT keeps this drain from blocking on a connection that is still open but silent.
    // If several refusals are queued, the last one is reported.
    for (ssize_t n; gFd >= 0 && (n = ::recv(gFd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) {
        netwire::Frame f;
        if (netwire::decode(buf, size_t(n), f) && f.type == netwire::kRefused)
            refused = "refused: " + std::string(f.payload.begin(), f.payload.end());
    }
    if (!refused.empty()) why = refused.c_str();
    logf("netbroker: lost the broker (%s); stopping", why);
    std::fprintf(stderr, "qal: lost the network broker (%s); stopping\n", why);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(3);
}

// The socket is SOCK_SEQPACKET, so one send is one frame and a short count means failure.
// MSG_NOSIGNAL turns a dead broker into an error return, which lets lost() report it where SIGPIPE
// would kill the process.
void put(const netwire::Frame& f) {
    std::vector<u8> b = netwire::encode(f);
    if (::send(gFd, b.data(), b.size(), MSG_NOSIGNAL) != ssize_t(b.size())) lost("send failed");
}

// Datagram and stream ports are separate spaces. For streams only a listener occupies a port,
// because accepted streams carry their listener's port and would otherwise block it.
bool portTaken(u16 port, bool dgram) {
    for (auto& [fd, s] : gSocks)
        if (s->bound && s->port == port && s->dgram == dgram && (dgram || s->listening)) return true;
    return false;
}

// Tries each of the 16384 ports from 49152 to 65535 at most once, starting after the last one
// given out. Returns 0 when all are taken.
u16 autoPort(bool dgram) {
    for (int i = 0; i < 16384; ++i) {
        u16 p = gNextPort++;
        // The u16 wraps from 65535 to 0, which this moves back to 49152.
        if (gNextPort < kFirstAutoPort) gNextPort = kFirstAutoPort;
        if (!portTaken(p, dgram)) return p;
    }
    return 0;
}

// Returns 0 for a null, short or non-IPv4 address, and callers rely on that before they read the
// address themselves. The port shift is taken off here and put back in fillAddr(): with a shift of
// 100, port 5100 in a sockaddr is port 5000 in VSock and in frames.
int instanceOfAddr(const sockaddr* a, socklen_t len, u16* port) {
    if (!a || len < socklen_t(sizeof(sockaddr_in)) || a->sa_family != AF_INET) return 0;
    auto* in = reinterpret_cast<const sockaddr_in*>(a);
    if (port) *port = u16(ntohs(in->sin_port) - netadhoc::detail::portShift());
    return netadhoc::detail::instanceOfIp(ntohl(in->sin_addr.s_addr));
}

void fillAddr(sockaddr* a, socklen_t* len, int k, u16 port) {
    // With no room for a full sockaddr_in nothing is written and *len keeps its value.
    if (!a || !len || *len < socklen_t(sizeof(sockaddr_in))) return;
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(u16(port + netadhoc::detail::portShift()));
    in.sin_addr.s_addr = htonl(netadhoc::detail::ipOfInstance(k));
    std::memcpy(a, &in, sizeof in);
    *len = sizeof in;
}

// conn alone is not enough: when an instance connects to itself, both ends sit in gSocks under the
// same number, and opener tells them apart.
VSock* streamOf(u32 conn, bool opener) {
    for (auto& [fd, s] : gSocks)
        if (!s->dgram && !s->listening && s->conn == conn && s->opener == opener) return s.get();
    return nullptr;
}

// 32-bit FNV-1a. sendto() and deliver() must compute it the same way, or every datagram is dropped
// as damaged.
u32 checksum(const std::vector<u8>& d) {
    u32 h = 2166136261u;
    for (u8 c : d) h = (h ^ c) * 16777619u;
    return h;
}

// The kind of a datagram as far as its bytes still say.
int kindOf(const std::vector<u8>& d) {
    // Stays 0 for a payload shorter than a frame header, so that d[8] is read only after the size
    // check and the magic have both passed. The results index Counts::badSum: 0 PDP, 1 matching, 2
    // other.
    u32 magic = 0;
    if (d.size() >= size_t(netadhoc::detail::kFrameSize)) std::memcpy(&magic, d.data(), 4);
    if (magic != netadhoc::detail::kFrameMagic) return 2;
    return d[8] == netadhoc::detail::kPdp ? 0 : d[8] == netadhoc::detail::kMatching ? 1 : 2;
}

// Applies one broker frame to the virtual sockets. It runs only inside gate(), so what a socket
// can read or accept does not change during a step except through the program's own calls.
void deliver(const netwire::Frame& f) {
    using namespace netwire;
    // Counts every frame that gets here, including those dropped below.
    gCounts.delivered++;
    switch (f.type) {
    case kDgram:
        // A datagram belongs to no connection, so its conn field carries the payload checksum.
        if (checksum(f.payload) != f.conn) {
            gCounts.badSum[kindOf(f.payload)]++;
            return;
        }
        // The first match takes the datagram. There is at most one, since bind() refuses a
        // datagram port in use and autoPort() skips it. Without a match the datagram is dropped
        // and the sender hears nothing, as with UDP.
        for (auto& [fd, s] : gSocks)
            if (s->dgram && s->bound && s->port == f.peerPort) {
                s->inbox.push_back({f.inst, f.port, f.payload});
                return;
            }
        gCounts.unbound++;
        return;
    case kOpen: {
        Frame r;
        r.peer = f.inst;
        r.conn = f.conn;
        // Refusal is the default; finding a listener on the port turns it into kAccept. The opener
        // gets an answer either way and does not hang in Connecting.
        r.type = kRefuse;
        for (auto& [fd, s] : gSocks)
            if (s->listening && s->port == f.peerPort) {
                auto n = std::make_unique<VSock>();
                // The new stream takes the listener's port and the opener's conn, and leaves
                // opener false, which is how streamOf() finds this end for frames sent by the
                // opener.
                n->bound = true;
                n->port = f.peerPort;
                n->st = St::Connected;
                n->conn = f.conn;
                n->peer = f.inst;
                n->peerPort = f.port;
                int id = gNextFd++;
                s->accepted.push_back(id);
                gSocks[id] = std::move(n);
                r.type = kAccept;
                break;
            }
        put(r);
        return;
    }
    case kAccept:
    case kRefuse:
        // An answer for a socket closed or reconnected in the meantime finds no match and is
        // ignored, because each connect() takes a new conn.
        if (VSock* s = streamOf(f.conn, true); s && s->st == St::Connecting)
            s->st = f.type == kAccept ? St::Connected : St::Refused;
        return;
    case kData:
        // The flag names the sending end, so the receiver is the opposite one: a frame with
        // kFromOpener set goes to the stream whose opener is false.
        if (VSock* s = streamOf(f.conn, !(f.flags & kFromOpener)); s && !s->peerClosed)
            s->bytes.insert(s->bytes.end(), f.payload.begin(), f.payload.end());
        return;
    case kClose:
        // Only marks the stream. Bytes already received stay readable, and recv() reports the end
        // once they are used up.
        if (VSock* s = streamOf(f.conn, !(f.flags & kFromOpener))) s->peerClosed = true;
        return;
    default:
        gCounts.badFrames++;
        return;
    }
}

void sendStream(VSock& s, netwire::Type t, const u8* data, size_t size) {
    netwire::Frame f;
    f.type = t;
    f.peer = u8(s.peer);
    f.conn = s.conn;
    f.flags = s.opener ? netwire::kFromOpener : 0;
    f.port = s.port;
    f.peerPort = s.peerPort;
    if (size) f.payload.assign(data, data + size);
    put(f);
}

}  // namespace

namespace netbroker {

// Connects and sends the hello, but does not wait for an answer: true means only that the hello
// was sent. A refusal by the broker shows up in the next gate(), or in put() if a send fails
// first, and ends the process.
bool connect(const std::string& path, int instance, const std::string& identity, std::string& err, int waitMs) {
    disconnect();
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero that the cleared struct supplies.
    if (path.empty() || path.size() >= sizeof a.sun_path) return err = "the broker's socket path is empty or too long", false;
    if (instance < 1 || instance > 8) return err = "--broker needs --adhoc N (1-8)", false;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int fd = -1;
    // Tries at least once, even with waitMs 0, then every 20 ms until the deadline, so the broker
    // may start after this program. Each try uses a fresh socket.
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0) return err = "no socket for the broker", false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= end) return err = "no broker at " + path, false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Set before the hello is sent, so that disconnect() closes the descriptor if the send fails.
    gFd = fd;
    gInstance = instance;
    netwire::Frame h;
    h.type = netwire::kHello;
    h.inst = u8(instance);
    h.payload.assign(identity.begin(), identity.end());
    std::vector<u8> b = netwire::encode(h);
    if (::send(fd, b.data(), b.size(), MSG_NOSIGNAL) != ssize_t(b.size())) {
        disconnect();
        return err = "the broker at " + path + " closed", false;
    }
    return true;
}

// Decides only what nsock::socket() creates; the other nsock calls go by the descriptor's number.
bool active() { return gFd >= 0; }

// Forgets every virtual socket and restarts the numbering of descriptors, connections and ports,
// so the next run hands out the same numbers again. The counters are cleared too: read counts()
// first.
void disconnect() {
    if (gFd >= 0) ::close(gFd);
    gFd = -1;
    gSocks.clear();
    gNextFd = kVirtualBase;
    gNextConn = 1;
    gNextPort = kFirstAutoPort;
    gCounts = {};
}

Counts counts() { return gCounts; }

std::string countsText() {
    char b[160];
    std::snprintf(b, sizeof b, "bad checksum: PDP %u, matching %u, other %u; bad broker frames %u",
                  gCounts.badSum[0], gCounts.badSum[1], gCounts.badSum[2], gCounts.badFrames);
    return b;
}

// Ends this instance's step and blocks until the next is granted, returning the time in the grant.
// Frames that arrive before the grant are delivered first, so console threads resume with all of
// them in place. The argument is not used.
u64 gate(u64) {
    if (gFd < 0) lost("not connected");
    netwire::Frame done;
    done.type = netwire::kDone;
    done.inst = u8(gInstance);
    put(done);
    // One byte more than the largest frame, so an oversized packet is not cut down to a length
    // that would pass for a full one.
    static u8 buf[netwire::kHeadSize + netwire::kMaxPayload + 1];
    for (;;) {
        pollfd p{gFd, POLLIN, 0};
        // The limit is on silence, not on the whole wait: each frame that arrives starts the 60 s
        // again.
        int r = ::poll(&p, 1, kGrantWaitMs);
        if (r == 0) lost("no step granted for 60 s");
        if (r < 0) {
            if (errno == EINTR) continue;
            lost("poll failed");
        }
        ssize_t n = ::recv(gFd, buf, sizeof buf, 0);
        if (n <= 0) lost("the broker closed");
        netwire::Frame f;
        if (!netwire::decode(buf, size_t(n), f)) {
            gCounts.badFrames++;
            continue;
        }
        if (f.type == netwire::kGrant) return netwire::grantTime(f);
        if (f.type == netwire::kRefused) {
            std::string why(f.payload.begin(), f.payload.end());
            lost(("refused: " + why).c_str());
        }
        deliver(f);
    }
}

}  // namespace netbroker

// ---------------------------------------------------------------- sockets

namespace nsock {

// While the broker is connected, only IPv4 datagram and stream sockets can be made. SOCK_NONBLOCK
// is stripped because virtual sockets never block anyway.
int socket(int domain, int type, int protocol) {
    if (!netbroker::active()) return ::socket(domain, type, protocol);
    int base = type & ~(SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (domain != AF_INET || (base != SOCK_DGRAM && base != SOCK_STREAM)) return fail(EAFNOSUPPORT);
    auto s = std::make_unique<VSock>();
    s->dgram = base == SOCK_DGRAM;
    int id = gNextFd++;
    gSocks[id] = std::move(s);
    return id;
}

int bind(int fd, const sockaddr* addr, socklen_t len) {
    if (!isVirtual(fd)) return ::bind(fd, addr, len);
    VSock* s = vs(fd);
    if (!s) return fail(EBADF);
    if (s->bound) return fail(EINVAL);
    u16 port = 0;
    int k = instanceOfAddr(addr, len, &port);
    // Only this instance's own address can be bound. A null or short address gives 0, which is no
    // instance, so the cast below is read only for a full sockaddr_in.
    if (k != gInstance) return fail(EADDRNOTAVAIL);
    auto* in = reinterpret_cast<const sockaddr_in*>(addr);
    // Tests the port as passed in, before the shift is removed: 0 there asks for an automatic
    // port. A stream's port is not checked for clashes until listen().
    if (!in->sin_port) port = autoPort(s->dgram);
    else if (s->dgram && portTaken(port, true)) return fail(EADDRINUSE);
    if (!port) return fail(EADDRINUSE);
    s->port = port;
    s->bound = true;
    return 0;
}

int listen(int fd, int backlog) {
    if (!isVirtual(fd)) return ::listen(fd, backlog);
    VSock* s = vs(fd);
    if (!s || s->dgram) return fail(EBADF);
    if (!s->bound) s->port = autoPort(false), s->bound = true;
    if (portTaken(s->port, false)) return fail(EADDRINUSE);
    s->listening = true;
    return 0;
}

int accept4(int fd, sockaddr* addr, socklen_t* len, int flags) {
    if (!isVirtual(fd)) return ::accept4(fd, addr, len, flags);
    VSock* s = vs(fd);
    if (!s || !s->listening) return fail(EINVAL);
    if (s->accepted.empty()) return fail(EAGAIN);
    int id = s->accepted.front();
    s->accepted.pop_front();
    VSock* n = vs(id);
    // The stream may have been closed by its id while it was still queued.
    if (!n) return fail(EAGAIN);
    fillAddr(addr, len, n->peer, n->peerPort);
    return id;
}

int connect(int fd, const sockaddr* addr, socklen_t len) {
    if (!isVirtual(fd)) return ::connect(fd, addr, len);
    VSock* s = vs(fd);
    if (!s || s->dgram || s->listening) return fail(EBADF);
    if (s->st == St::Connecting) return fail(EALREADY);
    if (s->st == St::Connected) return fail(EISCONN);
    u16 port = 0;
    int k = instanceOfAddr(addr, len, &port);
    if (!k) return fail(ENETUNREACH);
    if (!s->bound) s->port = autoPort(false), s->bound = true;
    s->peer = k;
    s->peerPort = port;
    s->opener = true;
    // The instance in the top byte keeps numbers from different instances apart: the third
    // connection of instance 2 is 0x02000003. The low 24 bits wrap.
    s->conn = u32(gInstance) << 24 | (gNextConn++ & 0xFFFFFF);
    s->st = St::Connecting;
    sendStream(*s, netwire::kOpen, nullptr, 0);
    // The answer can arrive only in a later gate(), so a connect never completes at once. Callers
    // learn the outcome from poll() and SO_ERROR.
    return fail(EINPROGRESS);
}

ssize_t send(int fd, const void* data, size_t size, int flags) {
    if (!isVirtual(fd)) return ::send(fd, data, size, flags);
    VSock* s = vs(fd);
    if (!s || s->dgram) return fail(EBADF);
    if (s->st != St::Connected) return fail(ENOTCONN);
    if (s->peerClosed) return fail(EPIPE);
    auto* p = static_cast<const u8*>(data);
    // Splits the data into frames of at most kMaxPayload bytes. There are no partial sends: put()
    // either succeeds or ends the process, so the full size is returned.
    for (size_t at = 0; at < size; at += netwire::kMaxPayload)
        sendStream(*s, netwire::kData, p + at, std::min<size_t>(netwire::kMaxPayload, size - at));
    return ssize_t(size);
}

ssize_t recv(int fd, void* buffer, size_t size, int flags) {
    if (!isVirtual(fd)) return ::recv(fd, buffer, size, flags);
    VSock* s = vs(fd);
    if (!s || s->dgram) return fail(EBADF);
    if (s->st != St::Connected) return fail(ENOTCONN);
    // 0 means end of stream and comes only after the peer has closed and the buffer is drained;
    // until then an empty buffer gives EAGAIN.
    if (s->bytes.empty()) return s->peerClosed ? 0 : fail(EAGAIN);
    size_t n = std::min(size, s->bytes.size());
    std::copy_n(s->bytes.begin(), n, static_cast<u8*>(buffer));
    if (!(flags & MSG_PEEK)) s->bytes.erase(s->bytes.begin(), s->bytes.begin() + ssize_t(n));
    return ssize_t(n);
}

ssize_t sendto(int fd, const void* data, size_t size, int flags, const sockaddr* to, socklen_t len) {
    if (!isVirtual(fd)) return ::sendto(fd, data, size, flags, to, len);
    VSock* s = vs(fd);
    if (!s || !s->dgram) return fail(EBADF);
    // A datagram has to fit in one frame, since it is not split as stream data is.
    if (size > netwire::kMaxPayload) return fail(EMSGSIZE);
    u16 port = 0;
    int k = instanceOfAddr(to, len, &port);
    if (!k) return fail(ENETUNREACH);
    if (!s->bound) s->port = autoPort(true), s->bound = true;
    netwire::Frame f;
    f.type = netwire::kDgram;
    f.inst = u8(gInstance);
    f.port = s->port;
    f.peer = u8(k);
    f.peerPort = port;
    if (size) f.payload.assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
    f.conn = checksum(f.payload);
    put(f);
    return ssize_t(size);
}

ssize_t recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* from, socklen_t* len) {
    if (!isVirtual(fd)) return ::recvfrom(fd, buffer, size, flags, from, len);
    VSock* s = vs(fd);
    if (!s || !s->dgram) return fail(EBADF);
    if (s->inbox.empty()) return fail(EAGAIN);
    Datagram d = std::move(s->inbox.front());
    s->inbox.pop_front();
    // What does not fit in the buffer is lost with the datagram, and the return value does not
    // show it.
    size_t n = std::min(size, d.data.size());
    if (n) std::memcpy(buffer, d.data.data(), n);
    fillAddr(from, len, d.from, d.fromPort);
    return ssize_t(n);
}

int getsockname(int fd, sockaddr* addr, socklen_t* len) {
    if (!isVirtual(fd)) return ::getsockname(fd, addr, len);
    VSock* s = vs(fd);
    if (!s) return fail(EBADF);
    fillAddr(addr, len, gInstance, s->port);
    return 0;
}

int getsockopt(int fd, int level, int name, void* value, socklen_t* len) {
    if (!isVirtual(fd)) return ::getsockopt(fd, level, name, value, len);
    VSock* s = vs(fd);
    if (!s) return fail(EBADF);
    if (level != SOL_SOCKET || name != SO_ERROR || !value || !len || *len < socklen_t(sizeof(int))) return fail(ENOPROTOOPT);
    // Reading the error does not clear it; it lasts until the next connect() on the socket.
    int e = s->st == St::Refused ? ECONNREFUSED : 0;
    std::memcpy(value, &e, sizeof e);
    *len = sizeof e;
    return 0;
}

int setsockopt(int fd, int level, int name, const void* value, socklen_t len) {
    if (!isVirtual(fd)) return ::setsockopt(fd, level, name, value, len);
    return vs(fd) ? 0 : fail(EBADF);  // the broker's streams need no options
}

int poll(pollfd* fds, nfds_t n, int timeoutMs) {
    // The first descriptor decides for the whole list, so the two kinds must not be mixed: a
    // system descriptor in a virtual list comes back as POLLNVAL.
    if (!n || !isVirtual(fds[0].fd)) return ::poll(fds, n, timeoutMs);
    int ready = 0;
    for (nfds_t i = 0; i < n; ++i) {
        pollfd& p = fds[i];
        p.revents = 0;
        VSock* s = vs(p.fd);
        if (!s) p.revents = POLLNVAL;
        else if (s->dgram) p.revents = short((s->inbox.empty() ? 0 : POLLIN) | POLLOUT);
        else if (s->listening) p.revents = s->accepted.empty() ? 0 : POLLIN;
        else if (s->st == St::Refused) p.revents = POLLOUT | POLLERR;
        else if (s->st == St::Connected)
            p.revents = short(POLLOUT | (s->bytes.empty() && !s->peerClosed ? 0 : POLLIN) | (s->peerClosed ? POLLHUP : 0));
        ready += p.revents != 0;
    }
    return ready;  // virtual sockets change only between steps: never wait
}

int close(int fd) {
    if (!isVirtual(fd)) return ::close(fd);
    VSock* s = vs(fd);
    if (!s) return fail(EBADF);
    // Must come before the erase, as the frame is built from the socket's peer, ports and conn.
    if (!s->dgram && s->st == St::Connected && !s->listening) sendStream(*s, netwire::kClose, nullptr, 0);
    // Streams nobody accepted have no other owner, so they go with their listener, and each peer
    // is told.
    if (s->listening)
        for (int id : s->accepted) {
            if (VSock* a = vs(id)) sendStream(*a, netwire::kClose, nullptr, 0);
            gSocks.erase(id);
        }
    gSocks.erase(fd);
    return 0;
}

}  // namespace nsock
