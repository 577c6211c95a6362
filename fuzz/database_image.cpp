// Fuzz target: the database image and the per-language data. Byte 0 chooses:
// even, the rest is a language data block expanded into the destinations of
// file (byte 1 % 7) with capacities scaled by byte 2; odd, the rest is tiled
// over a whole image, which is installed and read through every accessor.
#include "database_stubs.h"

#include "football/database.h"
#include "football/kits.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/teams.h"
#include "football/user_data.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

u8* gImage = nullptr;
u8* gDest = nullptr;
constexpr u32 kDestSize = 700000;

// Results are mostly dropped, as the reads themselves are the test. Squad ids come from the tiled
// image, so the player queries must cope with any 16-bit id.
void readEverything() {
    char text[64];
    for (u32 t = 0; t < 380; ++t) {
        const TeamId team = TeamId(t);
        dbTeamName(team, 0, 0);
        dbTeamName(team, 1, 1);
        dbTeamEmblemId(team);
        dbTeamHomeStadium(team, 0);
        dbTeamKitNumberStyle(team, 1);
        dbTeamCountry(team);
        u8 rgba[4];
        for (s32 k = 0; k < 4; ++k) {
            tkitColourToRgba(team, k, 3, rgba);
            tkitDesignRecord(team, k);
        }
        for (u32 s = 0; s < 34; ++s) {
            const u16 id = dbSquadPlayerId(team, s, s % 3);
            dbSquadShirtNumber(team, s, s % 3);
            std::strncpy(text, dbPlayerNameTextForTeam(id, team), sizeof text - 1);
            const char* shirt = dbPlayerShirtNameForTeam(id, team);
            // A shirt name may be null, and the scan stops after 16 bytes even if no terminator
            // turns up.
            if (shirt) (void)strnlen(shirt, 16);
            dbPlayerIsEmpty(id);
            dbPlayerBitField2(dbPlayerAbilities(id), s);
        }
    }
    for (u32 id = 0x8000; id < 0x80C0; ++id) dbPlayerNameText(id, 0);
    for (u32 l = 0; l < 40; ++l) dbLeagueName(l);
    for (u32 n = 0; n < 25; ++n) dbNameSlotTextOrDefault(n);
    char name[46];
    dbUserNameText(name);
    dbLanguage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20)) return 0;
    mem::init();
    fuzzstub::gPool.reset();
    if (!gImage) {
        gImage = static_cast<u8*>(mem::staticAlloc(kDbFileSize));
        gDest = mem::ptr<u8>(0x09E00000);
    }
    dbResetAll();
    if (data[0] % 2 == 0) {
        const u32 file = data[1] % kLangFiles, first = dbLangFirstSubBlock(file);
        // The last file asks for the first sub-block of file kLangFiles, so that look-up must also
        // answer one past the end.
        const u32 count = dbLangFirstSubBlock(file + 1) - first;
        for (u32 k = 0; k < count; ++k) {
            // Scale byte 255 gives the full capacity plus k, and 0 leaves just k bytes, so
            // destinations too small for their data are tried as well.
            const u32 cap = (dbLangDataCapacity(first + k) * data[2]) / 255 + k;
            // Each destination gets an equal share of kDestSize and its capacity is cut to that
            // share, so neighbours can't overlap. Seven sub-blocks would start 100000 bytes apart.
            dbLangDataSetSlotSized(gDest + (kDestSize / count) * k, first + k, cap < kDestSize / count ? cap : kDestSize / count);
        }
        // The expander gets a copy in console memory because the input is const. Nothing here
        // frees it; the pool reset at the next input takes it back.
        u8* block = static_cast<u8*>(memAlloc(1, u32(size - 3)));
        if (!block) return 0;
        std::memcpy(block, data + 3, size - 3);
        dbLangDataExpand(block, u32(size - 3), first, count);
        return 0;
    }
    // The answer is ignored: the input's size only exercises the check, while the image installed
    // below is filled to kDbFileSize whatever that size is.
    dbImageSizeOk(u32(size), "fuzz");
    // Byte 0 stays out of the tiling. A 3-byte input fills the image with bytes 1 and 2 in turn.
    for (u32 i = 0; i < kDbFileSize; ++i) gImage[i] = data[1 + i % (size - 1)];
    dbInstallDatabaseFile(gImage);
    readEverything();
    return 0;
}
