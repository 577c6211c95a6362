// Fuzz target: the custom emblem store as the card's database image holds it.
// The input is tiled over the store and the two user teams' blocks; every
// query runs over every id and slot, then stores, deletes and compactions,
// and the small emblems are decoded as the data tool exports them.
#include "console/kernel.h"
#include "console/memory.h"
#include "football/custom_emblems.h"
#include "football/database.h"
#include "runtime/heap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kStoreSize = 155624;
u8* gStore = nullptr;
u8* gTeams[2] = {nullptr, nullptr};
u8 gPalette[1024], gPixels[4096];
volatile u32 gSink;

void readAll() {
    for (s32 id = 350; id < 450; ++id) {
        const u8* px = dbCustomEmblemPixels(id);
        const u8* pal = dbCustomEmblemPalette(id);
        const u8* h = dbCustomEmblemHeader(id);
        gSink = gSink + u32(dbCustomEmblemExists(id)) + u32(dbCustomEmblemKind(id)) + (h ? h[0] : 0);
        if (!px || !pal) continue;
        const bool small = dbCustomEmblemKind(id) == 1;
        for (int i = 0; i < 64 * 64; ++i) {
            const u8 v = small ? u8(i & 1 ? px[i / 2] >> 4 : px[i / 2] & 15) : px[i];
            gSink = gSink + pal[4 * v + 3];
        }
    }
    for (u32 slot = 0; slot < 100; ++slot) gSink = gSink + u32(dbCustomEmblemIdOfSlot(slot));
    gSink = gSink + u32(dbCustomEmblemFree(0) + dbCustomEmblemFree(1) + dbCustomEmblemFreeId(0) + dbCustomEmblemFreeId(1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    if (!gStore) {
        mem::init();
        memInit();
        memCreateHeap(1, 0x09400000, 0x09C00000);
        memSetCurrentHeap(1);
        gStore = static_cast<u8*>(mem::staticAlloc(kStoreSize));
        for (u8*& t : gTeams) t = static_cast<u8*>(mem::staticAlloc(kUserTeamBlockSize));
    }
    dbResetAll();
    for (u32 i = 0; i < kStoreSize; ++i) gStore[i] = data[1 + i % (size - 1)];
    for (u8* t : gTeams)
        for (u32 i = 0; i < kUserTeamBlockSize; ++i) t[i] = data[i % size];
    dbSetSlot(gStore, 17);
    dbSetSlot(gTeams[0], DB_SLOT_USER_TEAM_A);
    dbSetSlot(gTeams[1], DB_SLOT_USER_TEAM_B);
    readAll();
    std::memset(gPalette, data[0], sizeof gPalette);
    std::memset(gPixels, data[0] ^ 0x5a, sizeof gPixels);
    const s32 ids[4] = {dbCustomEmblemFreeId(0), dbCustomEmblemFreeId(1), 354 + data[0] % 92, 444 + data[0] % 2};
    for (s32 id : ids) dbCustomEmblemStore(gPalette, gPixels, id, data[0]);
    dbCustomEmblemDelete(354 + data[size - 1] % 90);
    readAll();
    return 0;
}
