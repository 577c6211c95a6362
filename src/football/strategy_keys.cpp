#include "football/strategy_keys.h"

#include "console/memory.h"
#include "football/user_data.h"
#include "net/online.h"
#include "overlays/netlib/netlib.h"
#include "runtime/sys_utils.h"

#include <cstring>

namespace {

struct KeyRecords {
    u8 match[8][kStrategyKeyRecordSize];
    u8 user[8][kStrategyKeyRecordSize];   // while the database has no user data
    u8 ready;
};
KeyRecords* gKeys = nullptr;

// Option bytes 1, 0, 0, 0, 1; every pad bit mapped onto itself.
void fillDefault(u8* r) {
    static constexpr u8 kMap[16] = {8, 9, 10, 11, 12, 13, 14, 15, 8, 9, 10, 11, 16, 17, 18, 19};
    std::memset(r, 0, kStrategyKeyRecordSize);
    r[0] = 1;
    r[4] = 1;
    std::memcpy(r + 15, kMap, 16);
}

KeyRecords* keys() {
    if (!gKeys) gKeys = mem::staticRecord<KeyRecords>();
    if (!gKeys->ready) mtdStrategyKeysReset();
    return gKeys;
}

u8* userRecord(int controller) {
    if (u8* u = dbUserDataStrategyKeys(u32(controller))) return u;
    return keys()->user[controller];
}

}  // namespace

void stgRecordInit(u8* record) {
    if (record) fillDefault(record);
}

void mtdStrategyKeysReset() {
    if (!gKeys) gKeys = mem::staticRecord<KeyRecords>();
    for (auto& r : gKeys->match) fillDefault(r);
    for (auto& r : gKeys->user) fillDefault(r);
    gKeys->ready = 1;
}

void mtdStrategyKeysCopyForMatch() {
    for (int c = 0; c < 8; ++c) std::memcpy(keys()->match[c], userRecord(c), kStrategyKeyRecordSize);
}

u8* mtdStrategyKeyRecordMut(int controller, int source) {
    if (controller < 0 || controller >= 8) return userRecord(0);
    return source ? userRecord(controller) : keys()->match[controller];
}

// In online play each controller's record is the network library's, while a
// session runs; otherwise, and when it has none, the user's of controller 0.
const u8* mtdStrategyKeyRecord(int controller, int source) {
    if (!onlIsOnline()) return mtdStrategyKeyRecordMut(controller, source);
    if (sysIsNetSession()) {
        const auto* info = static_cast<const u32*>(nloControllerInfo(u32(controller), u32(source)));
        if (info && info[9] && mem::contains(info[9], kStrategyKeyRecordSize)) return mem::ptr<u8>(info[9]);
    }
    return userRecord(0);
}
