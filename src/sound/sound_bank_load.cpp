/*
 * Loads sound banks through two small state machines that the caller steps until they return 0.
 * State 1 requests the file at the current position, state 2 waits for its callback, and after the
 * last file the banks are registered with the sound driver. The system and voice loads share one
 * position, count and state, so only one of them can be under way at a time. SD_layoutBankSlots
 * must give the system slots their addresses before they are loaded or installed.
 */
#include "sound/sound_bank_load.h"

#include "console/log.h"
#include "runtime/file_loader.h"
#include "runtime/sys_utils.h"
#include "sound/sound_driver.h"
#include "sound/sound_router.h"

#include <cstring>

namespace {

BankSlot gSystem[kSystemBankSlots] = {
    {0, "00_SYSTEM.tx", 74380, 0, 0, 0, 1488},     {0, "01_PLAY.tx", 74381, 0, 0, 0, 13936},
    {0, "02_CL_GAME.tx", 74382, 0, 0, 0, 30048},   {0, "05_CZ_GAME.tx", 74383, 0, 0, 0, 9008},
    {0, "06_RDC_YAJI.tx", 74384, 0, 0, 0, 5216},   {0, "bank00.hx", 74386, 0, 0, 0, 2576},
    {0, "bank01.hx", 74389, 0, 0, 0, 10512},       {0, "bank00.bx", 74385, 0, 0, 0, 53088},
    {0, "bank01.bx", 74388, 0, 0, 0, 844592},
};
// Kept apart from the slot's loaded flag, which only says that the wait is over: a failed file has
// both set.
bool gFailed[kSystemBankSlots] = {};

BankSlot gVoice[2][4] = {};

struct LoadState {
    int state = 0, position = 0, count = 0, voiceSet = 0;
    u32 running = 0;
    u32 masks[2] = {};
    u32 base = 0, total = 0;
} L;

struct Table6 {
    u8 b[340] = {};
    // Fills a zeroed block: 16 header bytes, ten records of 32 bytes and a closing word at 336,
    // 340 bytes in all. Record 3, for example, starts at 16 + 32 * 3 = 112 and holds 403 in its
    // third word.
    Table6() {
        auto w32 = [&](u32 at, u32 v) { std::memcpy(b + at, &v, 4); };
        std::memcpy(b, "SdDt", 4);
        w32(4, 8);
        std::memcpy(b + 8, "sdtr", 4);
        w32(12, 0x1050);
        for (u32 k = 0; k < 10; ++k) {
            const u32 at = 16 + 32 * k;
            std::memcpy(b + at, "tvag", 4);
            w32(at + 4, 24);
            w32(at + 8, 400 + k);
            b[at + 16] = u8(k);
            b[at + 17] = 60;
            b[at + 18] = 127;
        }
        w32(336, 2);
    }
};

u32 roundSector(u32 n) { return (n + kFileSectorSize - 1) / kFileSectorSize * kFileSectorSize; }

// The end of the work area the loads may write up to.
u32 workEnd() { return L.base + L.total + 64 + kFileSectorSize; }

// The result is credited to the slot at L.position, so the position must not move while a request
// is outstanding.
void systemLoaded(const FileLoadResult* r) {
    const int p = L.position;
    if (p >= 0 && p < kSystemBankSlots) {
        if (!r || r->data == 0) gFailed[p] = true;
        gSystem[p].loaded = 1;
    }
}

void voiceLoaded(const FileLoadResult* r) {
    const int p = L.position;
    if (p >= 0 && p < 4) {
        BankSlot& s = gVoice[L.voiceSet & 1][p];
        // Size 0 is the voice set's mark of failure: it registers as null and leaves the running
        // address where it was.
        if (!r || r->data == 0) s.actualSize = 0;
        s.loaded = 1;
    }
}

bool request(BankSlot& s, FileLoadCallback cb) {
    FileLoadOptions o{};
    o.flags = FILE_LOAD_UNCHANGED;
    o.targetBuffer = s.address;
    return fileLoadEx(s.fileId, cb, nullptr, 0, &o) == 1;
}

u32 boundedSize(const BankSlot& s) { return s.actualSize < s.reservedSize ? s.actualSize : s.reservedSize; }

// Hands the driver all system tables again, so it can be repeated after one slot changes. Slots 0
// to 4 go to header tables 0, 1, 2, 5 and 7, slots 5 and 6 to table A, slots 7 and 8 to table C; a
// failed slot is passed as null.
void registerSystemBanks() {
    static constexpr int kTables[5] = {0, 1, 2, 5, 7};
    auto ptr = [](int slot) -> void* {
        return gFailed[slot] ? nullptr : reinterpret_cast<void*>(uintptr_t(gSystem[slot].address));
    };
    for (int i = 0; i < 5; ++i) sdrvSetBankHeader(kTables[i], ptr(i), boundedSize(gSystem[i]));
    sdrvSetBankHeader(3, nullptr);
    sdrvSetBankHeader(4, nullptr);
    sdrvSetBankTableA(0, ptr(5), boundedSize(gSystem[5]));
    sdrvSetBankTableA(1, ptr(6), boundedSize(gSystem[6]));
    sdrvSetBankTableC(0, ptr(7), boundedSize(gSystem[7]));
    sdrvSetBankTableC(1, ptr(8), boundedSize(gSystem[8]));
    sdrvSetBankHeader(6, const_cast<u8*>(SD_builtinTable6()), 340);
}

}  // namespace

const u8* SD_builtinTable6() {
    static const Table6 t6;
    return t6.b;
}

void SD_installSystemBank(int slot, const void* data, u32 size) {
    if (slot < 0 || slot >= kSystemBankSlots || !gSystem[slot].address) return;
    BankSlot& s = gSystem[slot];
    const u32 n = size < s.reservedSize ? size : s.reservedSize;
    std::memcpy(reinterpret_cast<void*>(uintptr_t(s.address)), data, n);
    s.actualSize = n;
    s.loaded = 1;
    gFailed[slot] = false;
    registerSystemBanks();
}

const BankSlot& SD_systemBankSlot(int slot) { return gSystem[slot >= 0 && slot < kSystemBankSlots ? slot : 0]; }

void SD_layoutBankSlots(void* base) {
    // Slots are packed without gaps: slot 0 takes 1488 bytes, so slot 1 starts at base + 1488.
    // Addresses are kept in 32 bits, so the work area must lie within that range.
    u32 at = u32(uintptr_t(base));
    L.base = at;
    for (BankSlot& s : gSystem) {
        s.address = at;
        at += s.reservedSize;
    }
    L.total = at - L.base;
}

void SD_resetSystemBankLoad() {
    L.position = 0;
    L.count = kSystemBankSlots;
    L.state = 1;
}

int SD_loadSystemBanksStep() {
    if (L.position < 0 || L.position >= kSystemBankSlots) L.state = 0;
    switch (L.state) {
    case 1: {
        BankSlot& s = gSystem[L.position];
        s.actualSize = fileGetSize(s.fileId);
        // Cleared before the request so that a callback arriving during the call is not wiped out.
        s.loaded = 0;
        gFailed[L.position] = false;
        // A file that would not fit its slot (sector-rounded) is not loaded; one
        // that cannot be requested counts as failed, so the load never hangs.
        if (s.actualSize == 0 || s.actualSize > roundSector(s.reservedSize) || s.address + s.actualSize > workEnd()) {
            logf("sound: bank %s (%u bytes) does not fit its slot of %u", s.name, s.actualSize, s.reservedSize);
            gFailed[L.position] = true;
            s.loaded = 1;
        } else if (!request(s, systemLoaded)) {
            gFailed[L.position] = true;
            s.loaded = 1;
        }
        L.state = 2;
        break;
    }
    case 2:
        if (gSystem[L.position].loaded != 1) break;
        if (gFailed[L.position]) logf("sound: bank %s failed to load", gSystem[L.position].name);
        if (++L.position >= L.count) {
            registerSystemBanks();
            L.state = 0;
        } else {
            L.state = 1;
        }
        break;
    default: break;
    }
    return L.state;
}

void SD_armVoiceBankLoad(int set, const u32* fileIds, int count, u32 address) {
    L.voiceSet = set & 1;
    if (count < 0) count = 0;
    if (count > 4) count = 4;
    for (int i = 0; i < count; ++i) gVoice[L.voiceSet][i] = {0, "", fileIds[i], 0, 0, 0, 0};
    L.count = count;
    L.running = address;
    L.position = 0;
    L.state = count > 0 ? 1 : 0;
}

int SD_loadBankStep() {
    if (L.position < 0 || L.position >= 4) L.state = 0;
    BankSlot* set = gVoice[L.voiceSet & 1];
    switch (L.state) {
    case 1: {
        L.masks[0] = u32(sndCommand(0x22000033, 0, 0, 0));
        L.masks[1] = u32(sndCommand(0x22000035, 0, 0, 0));
        // Wait here while voice 17 is in state 1 or was sounding at the driver's last tick;
        // nothing has been requested yet, so the next step simply asks again.
        if ((L.masks[0] | L.masks[1]) & 1u << 17) break;
        BankSlot& s = set[L.position];
        s.actualSize = fileGetSize(s.fileId);
        s.address = L.running;
        s.loaded = 0;
        dbgPrintf("Load Address:0x%x\n", s.address);
        if (s.actualSize == 0 || !request(s, voiceLoaded)) {
            s.actualSize = 0;
            s.loaded = 1;
        }
        L.state = 2;
        break;
    }
    case 2: {
        BankSlot& s = set[L.position];
        if (s.loaded != 1) break;
        // The next file follows directly: with 1000 bytes loaded at A, the second goes to A +
        // 1000.
        L.running += s.actualSize;
        if (++L.position >= L.count) {
            auto ptr = [&](int i) {
                return set[i].actualSize ? reinterpret_cast<void*>(uintptr_t(set[i].address)) : nullptr;
            };
            sdrvSetBankTableA(2, ptr(0), set[0].actualSize);
            // A count of 1 leaves entry 1 from an earlier arming in place, so the count decides
            // whether it is registered.
            sdrvSetBankTableC(2, L.count > 1 ? ptr(1) : nullptr, L.count > 1 ? set[1].actualSize : 0);
            L.state = 0;
        } else {
            L.state = 1;
        }
        break;
    }
    default: break;
    }
    return L.state;
}
