// Fuzz target: the console stand-in's matching messages from peers (hello,
// join, accept, data, cancel, bye ...) on a host or a client context; each
// record is a sender byte, a length and the message's bytes.
#include "console/kernel.h"
#include "console/memory.h"
#include "console/netadhoc/internal.h"
#include "console/netadhoc/netadhoc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void handler(int, int, u8*, int len, void* opt) {
    volatile u8 sink = 0;
    for (int i = 0; opt && i < len; ++i) sink = sink + static_cast<u8*>(opt)[i];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        mem::init();
        mem::reset();
        kernel::boot();
        netadhoc::configure(1);
        return true;
    }();
    (void)ready;
    if (size < 1 || size > 8192) return 0;
    sceNetAdhocMatchingInit(0);
    const int mode = data[0] & 1 ? 1 : 2;
    const int id = sceNetAdhocMatchingCreate(mode, 2 + (data[0] >> 1 & 7), 1300, 1400, 200000, 500000, 3, 200000, handler);
    if (id > 0 && sceNetAdhocMatchingStart(id, 16, 0, 16, 0, 4, "opt!") == 0) {
        size_t at = 1;
        while (at + 3 <= size) {
            const int from = 1 + data[at] % 8;
            u16 len = u16(data[at + 1] | data[at + 2] << 8);
            at += 3;
            if (len > size - at) len = u16(size - at);
            std::vector<u8> m(data + at, data + at + len);  // an exact-size copy, so overruns show
            netadhoc::detail::matchingReceiveForTest(id, from, m.empty() ? nullptr : m.data(), int(len));
            at += len;
        }
        netadhoc::pump();   // the queued events reach the handler
        sceNetAdhocMatchingStop(id);
    }
    if (id > 0) sceNetAdhocMatchingDelete(id);
    sceNetAdhocMatchingTerm();
    return 0;
}
