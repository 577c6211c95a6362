#include "football/strategy_keys.h"

#include <cstring>

namespace {

u8 gRecords[2][8][kStrategyKeyRecordSize];
bool gReady = false;

// Bytes 15..30: two groups of eight functions; the default order keeps every
// function on its own button.
void fill(u8* r) {
    static constexpr u8 kRemap[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};
    std::memset(r, 0, kStrategyKeyRecordSize);
    std::memcpy(r + 15, kRemap, 16);
}

void ensure() {
    if (gReady) return;
    mtdStrategyKeysReset();
}

}  // namespace

void mtdStrategyKeysReset() {
    for (auto& s : gRecords)
        for (auto& r : s) fill(r);
    gReady = true;
}

u8* mtdStrategyKeyRecordMut(int controller, int source) {
    ensure();
    int s = source == 0 ? 0 : 1;
    if (controller < 0 || controller >= 8) return gRecords[1][0];
    return gRecords[s][controller];
}

const u8* mtdStrategyKeyRecord(int controller, int source) { return mtdStrategyKeyRecordMut(controller, source); }
