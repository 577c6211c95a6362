// Fuzz target: the PTP bulk channel's receive on the host (instance 1) with
// seven members whose streams carry the input's bytes. The streams stay open
// from input to input; each input sets the receive (one shared buffer or one
// per member, each exactly the receive size, so an overrun shows), writes its
// records to the members' streams, may close one, and pumps apt_recv.
//   byte 0     bit 0 shared buffer, bit 1 no bits word, bit 2 a member closes
//   byte 1     the member that closes (mod 7)
//   bytes 2-3  the receive size (u16, at most 16,383)
//   then       records: member byte (mod 7), u16 length, the bytes
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_ptp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMembers = 7;
constexpr u16 kPort = 0x4D0;
u16 gShift = 0;
u8 gMacs[kMembers][6];
int gClient[kMembers] = {-1, -1, -1, -1, -1, -1, -1};

// Member m (instance m + 2) opens its stream to the host; the host takes it.
void connectMember(int m) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(0x7F000000u | u32(m + 2));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(u16(kPort + gShift));
    to.sin_addr.s_addr = htonl(0x7F000001u);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        std::abort();
    // Closed with a reset, so that thousands of reconnections leave no waiting ports.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    gClient[m] = fd;
    for (int tries = 0; tries < 100000; ++tries) {
        int count = 0;
        if (apt_listen_accept(&count) == 1) return;
    }
    std::abort();
}

bool setUp() {
    gShift = u16(20000 + ::getpid() % 20000);
    netadhoc::setPortShift(gShift);
    netadhoc::configure(1);
    sceNetAdhocInit();
    static u8 host[6];
    netadhoc::macOf(1, host);
    AptConfig c{};
    c.port = kPort;
    c.hostMac = host;
    c.memberCount = kMembers;
    c.ownNumber = 0;
    c.bufferSize = 8192;
    c.backlog = kMembers;
    for (int m = 0; m < kMembers; ++m) netadhoc::macOf(m + 2, gMacs[m]), c.memberMac[m] = gMacs[m];
    apt_init(&c);
    int count = 0;
    if (apt_listen_accept(&count) < 0) std::abort();  // the listening socket opens first
    for (int m = 0; m < kMembers; ++m) connectMember(m);
    return true;
}

// What an input left in the streams is read away, so the next starts clean.
void drain() {
    static std::vector<u8> scratch(1 << 20);
    for (int round = 0; round < 4; ++round) {
        apt_set_recv(scratch.data(), nullptr, int(scratch.size()));
        u32 bits = 0;
        apt_recv(&bits);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setUp();
    (void)ready;
    if (size < 4 || size > 65536) return 0;
    const bool shared = data[0] & 1, noBits = data[0] & 2, closes = data[0] & 4;
    const int closer = data[1] % kMembers;
    const int recvSize = (data[2] | data[3] << 8) & 0x3FFF;

    std::vector<std::vector<u8>> own(kMembers, std::vector<u8>(static_cast<size_t>(recvSize)));
    std::vector<u8> one(static_cast<size_t>(recvSize));
    void* per[8] = {};
    for (int m = 0; m < kMembers; ++m) per[m] = own[m].data();
    apt_set_recv(shared ? one.data() : nullptr, per, recvSize);

    for (size_t at = 4; at + 3 <= size;) {
        const int m = data[at] % kMembers;
        size_t len = size_t(data[at + 1] | data[at + 2] << 8);
        at += 3;
        if (len > size - at) len = size - at;
        if (len && ::send(gClient[m], data + at, len, MSG_NOSIGNAL) < 0) std::abort();
        at += len;
    }
    if (closes) ::shutdown(gClient[closer], SHUT_WR);

    u32 bits = 0;
    for (int step = 0; step < 32; ++step) {
        const int r = apt_recv(noBits ? nullptr : &bits);
        if (bits & ~0x7Fu) std::abort();  // only the seven members' bits
        if (r == 1) break;
    }
    drain();
    if (closes) {
        ::close(gClient[closer]);
        apt_close_peers(1u << closer);
        connectMember(closer);
    }
    return 0;
}
