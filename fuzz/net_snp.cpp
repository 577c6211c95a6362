// Fuzz target: the own matching's packet handling. The first byte picks the
// step (a packet from one of two peers, or the 500 ms tick); nothing read
// lies past the packet, and the engine never crashes.
#include "net/adhoc_snp_internal.h"

#include <cstddef>
#include <cstdint>

namespace {
u64 gClock = 0;
void handler(int, int, u8*, int len, void* opt) {
    volatile u8 sink = 0;
    for (int i = 0; opt && i < len; ++i) sink = sink + static_cast<u8*>(opt)[i];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        pspcMatchingEmu = 1;
        snp::setManual(true, [](const u8*, u16, const u8*, int) {});
        snp::setClock([] { return gClock; });
        return true;
    }();
    (void)ready;
    if (size > 4096) return 0;
    pspcNetAdhocMatchingInit(0);
    if (pspcNetAdhocMatchingCreate(1, 4, 1395, 1400, 2000000, 5000000, 3, 500000, handler) == kSnpId)
        pspcNetAdhocMatchingStart(kSnpId, 16, 0, 16, 0, 4, "opt!");
    const u8 peers[2][6] = {{2, 0, 0, 0, 0, 3}, {2, 0, 0, 0, 0, 4}};
    size_t at = 0;
    while (at + 3 <= size) {
        u8 op = data[at];
        u16 len = u16(data[at + 1] | data[at + 2] << 8) % 1600;
        at += 3;
        if (len > size - at) len = u16(size - at);
        if (op & 0x80) {
            gClock += 500000;
            snp::tick();
        } else if (op & 0x40) {
            pspcNetAdhocMatchingSelectTarget(kSnpId, peers[op & 1], int(len), data + at);
        } else if (op & 0x20) {
            pspcNetAdhocMatchingSendData(kSnpId, peers[op & 1], int(len), data + at);
        } else {
            snp::receive(peers[op & 1], data + at, len);
        }
        at += len;
    }
    pspcNetAdhocMatchingStop(kSnpId);
    pspcNetAdhocMatchingDelete(kSnpId);
    pspcNetAdhocMatchingTerm();
    return 0;
}
