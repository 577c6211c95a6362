// A console with a big heap 1, the overlay manager and an empty football
// database, and fixtures written at the offsets of the database's tables.
#pragma once

#include "console/log.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/name_alias.h"
#include "overlay_image.h"
#include "overlays/common/standin.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace dbrig {

inline constexpr u32 kHeapBase = 0x09400000;
inline constexpr u32 kHeapEnd = 0x09C00000;
inline constexpr u32 kScratch = 0x09300000;

// Offsets of the image's tables.
inline constexpr u32 kUserDataAt = 12, kStadiumsAt = 5488, kLeaguesAt = 7038, kEditedAt = 10160, kBaseAt = 32988;
inline constexpr u32 kColourBlocksAt = 651748, kNatShirtsAt = 652588, kClubShirtsAt = 654313, kNatSquadsAt = 658922;
inline constexpr u32 kClubSquadsAt = 662372, kFormationsAt = 671588, kClubRecordsAt = 745128, kNatKitsAt = 757020;
inline constexpr u32 kClubKitsAt = 787572, kDesignsAt = 875052;

// A UCS-2 name written character by character.
inline void putName16(u8* at, const char* ascii) {
    for (u32 i = 0; ascii[i]; ++i) {
        at[2 * i] = u8(ascii[i]);
        at[2 * i + 1] = 0;
    }
}

class Rig : public ::testing::Test {
protected:
    u8* img = nullptr;

    void SetUp() override {
        rig::bootConsole(kHeapBase, kHeapEnd);
        ovlInit();
        dbResetAll();
        dbNameAliasReset();
    }
    void TearDown() override {
        logCapture(false);
        logClearCaptured();
        rig::haltConsole();
    }

    // A zero image installed, with the blocks of the two user teams.
    u8* install() {
        img = static_cast<u8*>(memCalloc(1, 1, kDbFileSize));
        dbInstallDatabaseFile(img);
        dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_A);
        dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_B);
        return img;
    }
    u8* basePlayer(u32 id) { return img + kBaseAt + 124 * id; }
    u8* editedPlayer(u32 i) { return img + kEditedAt + 124 * i; }
    u8* clubRecord(u32 team) { return img + kClubRecordsAt + 88 * (team - 67); }

    // A stand-in in its area, as the loader leaves it (initialisers run).
    void languageOverlay(s32 overlay) { standIn(overlay); }
    void standIn(s32 overlay) {
        const StandIn* s = stiForOverlay(overlay);
        ASSERT_NE(s, nullptr);
        const std::vector<u8> image = stiImageBuild(*s);
        std::memset(mem::ptr(kScratch), 0, image.size() + 0x10000);
        std::memcpy(mem::ptr(kScratch), image.data(), image.size());
        ASSERT_EQ(ovlRestoreAndInit(overlay, mem::ptr(kScratch)), 1);
    }
};

}  // namespace dbrig
