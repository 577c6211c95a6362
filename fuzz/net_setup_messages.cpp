// Fuzz target: set-up messages from a peer, taken as the host or as a client
// while the shared screens are up or the career verdict is awaited, and
// received team records.
#include "console/kernel.h"
#include "console/memory.h"
#include "net/adhoc_env.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_teams.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        mem::init();
        mem::reset();
        kernel::boot();
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 4096 + kNetTeamRecord) return 0;
    am_role = data[0] & 1 ? 1 : 2;
    if (data[0] & 2) {
        std::vector<u8> rec(kNetTeamRecord, 0);
        std::memcpy(rec.data(), data + 1, size - 1 < rec.size() ? size - 1 : rec.size());
        if (adhocTeamRecordSane(rec.data())) adhocTeamRecordForWire(rec.data());
        return 0;
    }
    // Bit 2: the career teams' verdict is awaited.
    adhoc_team_select_reset();
    if (data[0] & 4) {
        adhoc_career_use_set(1, 1);
        adhoc_career_begin();
    }
    static const u8 mac[6] = {2, 0, 0, 0, 0, 2};
    size_t at = 1;
    while (at + 2 <= size) {
        const u16 len = u16(data[at] | data[at + 1] << 8);
        at += 2;
        const size_t n = len > size - at ? size - at : len;
        std::vector<u8> m(data + at, data + at + n);
        am_recv_data(m.empty() ? nullptr : m.data(), int(n), mac);
        at += n;
    }
    return 0;
}
