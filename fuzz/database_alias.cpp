// Fuzz target: the player-name alias file, installed and looked up for every
// key it names and for players around them, on both variants.
#include "database_stubs.h"

#include "football/database.h"
#include "football/name_alias.h"
#include "football/players.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

// Runs two streams of player ids through the name, shirt name and alias value look-ups: ids 0 to
// 63 from a zeroed player table, then up to 64 ids taken from the input's own key list. The table
// is allocated once, refilled for each input and put in its slot before the look-ups begin.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    mem::init();
    fuzzstub::gPool.reset();
    dbResetAll();
    dbNameAliasReset();
    static u8* players = nullptr;
    if (!players) players = static_cast<u8*>(mem::staticAlloc(dbSlotSize(DB_SLOT_BASE_PLAYERS)));
    std::memset(players, 0, dbSlotSize(DB_SLOT_BASE_PLAYERS));
    for (u32 id = 0; id < 64; ++id) players[id * kPlayerRecordSize + 51] = u8(id % 3);   // alias keys 0, 1, 2
    dbSetSlot(players, DB_SLOT_BASE_PLAYERS);
    dbNameAliasInstall(data, u32(size), 1);
    const u32 n = size >= 12 ? u32(data[8] | data[9] << 8) : 0;
    char text[64];
    for (u32 i = 0; i < 64 + (n < 64 ? n : 64); ++i) {
        // The id's second byte sits at 13 + 2 * (i - 64) and must be inside the input. With 16
        // bytes, i = 65 still reads bytes 14 and 15, and i = 66 stops.
        if (i >= 64 && 14 + 2 * (i - 64) > size) break;
        const u32 id = i < 64 ? i : u32(data[12 + 2 * (i - 64)] | data[13 + 2 * (i - 64)] << 8);
        for (u32 cat : {0u, 2u, 3u, 4u}) {
            std::strncpy(text, dbPlayerNameText(id, cat), sizeof text - 1);
            const char* s = dbPlayerShirtNameCat(id, cat);
            if (s) (void)strnlen(s, 16);
            dbNameAliasValue(u16(id), cat);
        }
    }
    return 0;
}
