// Fuzz target: ad hoc messages from peers: the host's and the client's
// matching handlers (event and option from the input), the dispatcher and the
// bulk receiver, with a transfer open or not.
#include "console/kernel.h"
#include "console/memory.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/setup_entries.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        mem::init();
        mem::reset();
        kernel::boot();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 8192) return 0;
    am_role = data[0] & 1 ? 1 : 2;
    mod_adhoc_set_step(data[0] & 2 ? 4 : 3);
    if (adhocMatchingStart(0, 4) != 0) return 0;
    adhocMatchingSetShowAll(data[0] & 4 ? 1 : 0);
    if (data[0] & 8) am_bulk_open();
    size_t at = 1;
    while (at + 4 <= size) {
        int event = data[at] % 16;
        u8 peer = u8(1 + data[at + 1] % 8);
        u16 len = u16(data[at + 2] | data[at + 3] << 8);
        at += 4;
        if (len > size - at) len = u16(size - at);
        std::vector<u8> opt(data + at, data + at + len);  // an exact-size copy, so overruns show
        u8 mac[6];
        netadhoc::macOf(peer, mac);
        if (am_role == 1) adhocMatchingHostHandler(0, event, mac, int(len), opt.empty() ? nullptr : opt.data());
        else adhocMatchingClientHandler(0, event, mac, int(len), opt.empty() ? nullptr : opt.data());
        at += len;
    }
    std::vector<u8> out(kBulkMax);
    for (int slot = 0; slot < 8; ++slot)
        if (const int n = am_bulk_recv_size(slot); n > 0) am_bulk_take(out.data(), n, slot);
    am_bulk_close();
    adhocMatchingShutdown();
    a4p_roomlist_clear();
    am_info_clear();
    return 0;
}
