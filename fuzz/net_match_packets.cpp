// Fuzz target: what the network library hands the match: state packets and
// block packets from any of the peers, on a host or a follower.
#include "console/kernel.h"
#include "console/memory.h"
#include "net/block_transfer.h"
#include "net/match_sync.h"
#include "overlays/netlib/netlib_match.h"
#include "overlays/netlib/netlib_traffic.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        mem::init();
        mem::reset();
        kernel::boot();
        nloSetSendHook([](int, const u8*, int n) { return n; });
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 8192) return 0;
    nbxOpen();
    // The first byte picks the console's part: none, the host (a follower's
    // asks) or a follower (the host's notes).
    nloSetMatchRole(data[0] % 3);
    size_t at = 1;
    while (at + 3 <= size) {
        u8 op = data[at];
        u16 len = u16(data[at + 1] | data[at + 2] << 8);
        at += 3;
        if (len > size - at) len = u16(size - at);
        std::vector<u8> p(data + at, data + at + len);
        // Odd ops go through the library's routing: every state variant, pads
        // and blocks (the engine's reader too, when it is on list 0).
        if (op & 1) nloRouteTraffic(1 + (op >> 1 & 3), p.empty() ? nullptr : p.data(), int(len));
        else nbxReceive(op >> 1 & 7, p.empty() ? nullptr : p.data(), int(len));
        if (op & 0x80) nsyFrame();
        if (op & 0x40) nbxSendNext();
        at += len;
    }
    nloSetMatchRole(0);
    nbxClose();
    return 0;
}
