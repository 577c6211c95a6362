#include "db_rig.h"

#include "commentary/commentary.h"
#include "football/name_alias.h"
#include "football/players.h"
#include "football/squads.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"
#include "runtime/settings.h"

#include <string>
#include <vector>

namespace {

using dbrig::putName16;

// The alias file: count at 8, the keys from 12, then 128-byte records (name A
// and B of 46 bytes, shirt names A and B of 16, name-call numbers A and B).
struct AliasIn {
    u16 key;
    const char *nameA, *nameB, *shirtA, *shirtB;
    u16 callA, callB;
};
std::vector<u8> aliasBytes(const std::vector<AliasIn>& in, u32 claimCount = 0) {
    const u32 n = u32(in.size());
    std::vector<u8> f(12 + 130 * n, 0);
    f[8] = u8(claimCount ? claimCount : n);
    f[9] = u8((claimCount ? claimCount : n) >> 8);
    for (u32 i = 0; i < n; ++i) {
        f[12 + 2 * i] = u8(in[i].key);
        f[13 + 2 * i] = u8(in[i].key >> 8);
        u8* r = &f[12 + 2 * n + 128 * i];
        putName16(r, in[i].nameA);
        putName16(r + 46, in[i].nameB);
        std::memcpy(r + 92, in[i].shirtA, std::strlen(in[i].shirtA));
        std::memcpy(r + 108, in[i].shirtB, std::strlen(in[i].shirtB));
        wrU16(r + 124, in[i].callA);
        wrU16(r + 126, in[i].callB);
    }
    return f;
}

class Players : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
        // Player 7: a name and shirt name of its own, flags 0b101, key 0.
        putName16(basePlayer(7), "Ada Brook");
        std::memcpy(basePlayer(7) + 32, "BROOK", 5);
        wrU16(basePlayer(7) + 48, 321);
        basePlayer(7)[50] = 5;
        // Player 8: nothing of its own, key 1; player 9: nothing, key 0.
        basePlayer(8)[51] = 1;
        putName16(editedPlayer(3), "Edit Three");
        ASSERT_EQ(dbNameAliasInstall(aliasBytes({{8, "Alias Eight", "Other Eight", "EIGHT", "OTHER8", 0xffff, 77},
                                                 {9, "Alias Nine", "Other Nine", "NINE", "OTHER9", 900, 901},
                                                 {9, "Second Nine", "Second Nine", "X", "X", 1, 1}})
                                         .data(),
                                     12 + 130 * 3, 1),
                  1);
    }
};

TEST_F(Players, RecordsByIdRange) {
    const PlayerRecord* base = reinterpret_cast<const PlayerRecord*>(basePlayer(0));
    UserTeamRecord* a = dbUserTeamRecord(371);
    UserTeamRecord* b = dbUserTeamRecord(372);
    u8* extra = static_cast<u8*>(memCalloc(1, 979, 124));
    dbLangTableSet(extra, LT_EXTRA_PLAYERS);
    const struct { u32 id; const void* want; } cases[] = {
        {0, base},
        {4989, basePlayer(4989)},
        {4990, nullptr},
        {5999, nullptr},
        {6000, nullptr},                 // game-mode players: no mode owns them here
        {0x7000, nullptr},
        {0x7020, a->players[0]},
        {0x7060, a->players[0]},
        {0x7041, b->players[1]},
        {0x7081, b->players[1]},
        {0x709F, b->players[31]},
        {0x70A0, nullptr},
        {0x7FF0, nullptr},
        {0x8000, editedPlayer(0)},
        {0x80B7, editedPlayer(183)},
        {0x80B8, nullptr},
        {40960, extra},
        {41938, extra + 978 * 124},
        {41939, nullptr},
        {0x17000 + 7, nullptr},          // taken as 16 bits: 0x7007, a mode player
    };
    for (auto c : cases) EXPECT_EQ(static_cast<const void*>(dbPlayerRecord(c.id, 0)), c.want) << std::hex << c.id;
    EXPECT_EQ(dbPlayerRecord(7, 1), nullptr);   // no default copy registered
    EXPECT_EQ(static_cast<void*>(dbPlayerRecordOrEmpty(5000, 0)), base);
    EXPECT_EQ(static_cast<void*>(dbEditedPlayerRecord(3)), editedPlayer(3));
}

// A competition in progress owns its players and the squads of its teams.
TEST_F(Players, ModeOwnedIdsGoToTheCompetitionProgramme) {
    EXPECT_EQ(dbPlayerRecord(0x7003, 0), nullptr);
    standIn(kLpoOverlay);
    lpoSetProgState(2);
    EXPECT_EQ(static_cast<void*>(dbPlayerRecord(0x7003, 0)), lpoModePlayerRecord(0x7003));
    EXPECT_NE(dbPlayerRecord(0x7003, 0), nullptr);
    EXPECT_EQ(dbSquadPlayerId(311, 4, 0), 0x7004);
    dbSetSquadShirtNumber(100, 3, 0, 17);
    EXPECT_EQ(lpoSquadShirtNumber(100, 3), 17u);
    EXPECT_EQ(dbPlayerIsEmpty(0x7003), 0);
    ovlClearArea(kLpoArea);
    EXPECT_EQ(dbPlayerRecord(0x7003, 0), nullptr);
    EXPECT_EQ(dbSquadPlayerId(311, 4, 0), 0);
}

// With the league overlay resident and the programme in state 2, ids that the
// programme owns but the overlay's records do not cover have no ability block.
TEST_F(Players, AProgrammePlayerWithoutAnAbilityBlockReadsNeutral) {
    standIn(kLpoOverlay);
    standIn(kLcoOverlay);
    lpoSetProgState(2);
    ASSERT_EQ(dbPlayerAbilities(0x7003), nullptr);
    EXPECT_EQ(dbPlayerAbility9(0x7003), 0u);
    EXPECT_EQ(dbSquadPlayerAbilities(311, 3, 0), nullptr);
    EXPECT_EQ(dbPlayerBitField(dbPlayerAbilities(0x7003), 3), 0);
    EXPECT_EQ(dbPlayerBitField2(dbPlayerAbilities(0x7003), 3), 0u);
}

TEST_F(Players, NamesFromRecordsAndTheAliasFile) {
    const struct { u32 id, cat; const char* name; const char* shirt; } cases[] = {
        {7, 0, "Ada Brook", "BROOK"},
        {8, 0, "Other Eight", "OTHER8"},   // key 1 on a national team: variant B
        {8, 3, "Alias Eight", "EIGHT"},    // key 1 on a club: variant A
        {9, 0, "Alias Nine", "NINE"},      // the first of two records wins
        {9, 3, "Other Nine", "OTHER9"},
        {9, 2, "Other Nine", "OTHER9"},    // unlockable national teams always B
        {0x8003, 0, "Edit Three", ""},     // edited players never take aliases
    };
    for (auto c : cases) {
        EXPECT_STREQ(dbPlayerNameText(c.id, c.cat), c.name) << c.id << " cat " << c.cat;
        EXPECT_EQ(std::string(dbPlayerShirtNameCat(c.id, c.cat)), c.shirt) << c.id << " cat " << c.cat;
    }
    // Raw access returns the stored parts themselves, the empty name too; no
    // record or no alias, the fall-back.
    EXPECT_EQ(static_cast<const void*>(dbPlayerNameText(7, 4)), basePlayer(7));
    EXPECT_EQ(static_cast<const void*>(dbPlayerNameVariantText(8, 4)), basePlayer(8));
    EXPECT_STREQ(dbPlayerShirtNameCat(7, 4), "BROOK");
    EXPECT_EQ(dbPlayerPart(8, 0, 4, 0), basePlayer(8));
    EXPECT_EQ(dbPlayerPart(10, 0, 0, 0), dbEmptyPlayerRecord()->name);
    EXPECT_EQ(dbPlayerPart(4990, 0, 0, 0), dbEmptyPlayerRecord()->name);
    EXPECT_EQ(std::memcmp(dbEmptyPlayerRecord()->name, "MI TOU ROKU", 11), 0);
    EXPECT_STREQ(dbPlayerShirtNameCat(4990, 0), " ");
    EXPECT_EQ(rdU16(dbPlayerPart(4990, 2, 0, 0)), 0xffff);
    EXPECT_EQ(*dbPlayerPart(4990, 3, 0, 0), 0);
    EXPECT_EQ(dbPlayerNameCallCat(7, 0), 321);
    EXPECT_EQ(dbNameAliasValue(9, 0), 900);
    // A number A of 0xffff gives the sound language's default even when B is
    // set: word 2 of that language's row of the commentary's table.
    const u16 defaults[2][6] = {{0, 0, 500, 501, 0, 0}, {0, 0, 600, 601, 0, 0}};
    cmtSetDefaultNameCallTable(&defaults[0][0], 2);
    cfgSet(0, 1);
    EXPECT_EQ(dbNameAliasValue(8, 3), 600);
    EXPECT_EQ(dbNameAliasValue(8, 0), 77);   // variant B has its own
    EXPECT_EQ(dbNameAliasValue(4000, 0), 600);   // no alias record
    cfgSet(0, 2);   // past the table's last row
    EXPECT_EQ(dbNameAliasValue(8, 3), 0xffff);
    cmtSetDefaultNameCallTable(nullptr, 0);
}

TEST_F(Players, ADamagedAliasFileHoldsNoNames) {
    logCapture(true);
    const std::vector<u8> f = aliasBytes({{9, "Alias Nine", "B", "S", "S", 1, 1}}, 40);
    EXPECT_EQ(dbNameAliasInstall(f.data(), u32(f.size()), 1), 0);
    EXPECT_TRUE(logContains("refused"));
    EXPECT_EQ(dbNameAliasName(9, 0), nullptr);
    EXPECT_EQ(dbPlayerPart(9, 0, 0, 0), dbEmptyPlayerRecord()->name);
    const u8 shortFile[6] = {};
    EXPECT_EQ(dbNameAliasInstall(shortFile, 6, 1), 0);
    EXPECT_EQ(dbNameAliasCount(), 0u);
}

TEST_F(Players, SettersAreBoundedAndLeaveFallbacksAlone) {
    EXPECT_EQ(dbSetPlayerName(7, "Bartholomew Longname-Smith"), 1);
    EXPECT_STREQ(dbPlayerNameText(7, 0), "Bartholomew Lon");   // 15 characters
    EXPECT_EQ(rdU16(basePlayer(7) + 30), 0);
    EXPECT_EQ(dbSetPlayerShirtName(7, "ABCDEFGHIJKLMNOPQRS"), 1);
    EXPECT_EQ(basePlayer(7)[47], 0);
    EXPECT_EQ(std::string(dbPlayerShirtNameCat(7, 0)), "ABCDEFGHIJKLMNO");
    const PlayerRecord before = *dbEmptyPlayerRecord();
    EXPECT_EQ(dbSetPlayerName(4990, "Nobody"), 0);
    EXPECT_EQ(dbSetPlayerShirtName(4990, "NOBODY"), 0);
    dbSetPlayerFlagBit(4990, 1, 0);
    EXPECT_EQ(std::memcmp(&before, dbEmptyPlayerRecord(), sizeof before), 0);
    EXPECT_STREQ(dbPlayerShirtNameCat(4990, 0), " ");

    dbSetPlayerFlagBit(7, 1, 1);
    dbSetPlayerFlagBit(7, 0, 0);
    EXPECT_EQ(basePlayer(7)[50], 6);
    dbSetPlayerFlagBit(7, 1, 3);
    EXPECT_EQ(basePlayer(7)[50], 6);
    EXPECT_EQ(dbPlayerFlagBit(7, 2), 1);
    EXPECT_EQ(dbPlayerFlagBit(7, 3), 0);
    EXPECT_EQ(dbPlayerFlagBit(6000, 0), 0);
    EXPECT_EQ(dbPlayerFlagBit(41000, 1), 0);
}

TEST_F(Players, EmptinessAndAbilities) {
    EXPECT_EQ(dbPlayerIsEmpty(0), 1);
    EXPECT_EQ(dbPlayerIsEmpty(4980), 0);   // whatever the record holds
    EXPECT_EQ(dbPlayerIsEmpty(4981), 1);
    putName16(basePlayer(4981), "Late");
    EXPECT_EQ(dbPlayerIsEmpty(4981), 0);
    EXPECT_EQ(dbPlayerIsEmpty(0x8003), 0);
    EXPECT_EQ(dbPlayerIsEmpty(0x8004), 1);
    EXPECT_EQ(dbPlayerIsEmpty(6000), 1);
    gwbSetGameMode(GAME_MODE_LEAGUE);
    EXPECT_EQ(dbPlayerIsEmpty(6000), 0);
    gwbSetGameMode(GAME_MODE_EXHIBITION);

    u8* ab = basePlayer(7) + 52;
    ab[23] = 0x80 | 99;   // value field 25, with an aptitude flag beside it
    ab[28] = 5 << 3;      // field 28
    ab[29] = 3 | 6 << 3;  // fields 26 and 27
    ab[15] = 0x80;        // flag field 12
    ab[30] = 0x04;        // flag field 16
    ab[32] = 0x80;        // flag field 22
    wrU16(ab + 60, 0x3ABC);
    const PlayerAbilities* a = dbPlayerAbilities(7);
    EXPECT_EQ(static_cast<const void*>(a), ab);
    const struct { u32 field, value; } values[] = {{25, 99}, {28, 5}, {26, 3}, {27, 6}, {29, 0}};
    for (auto v : values) EXPECT_EQ(dbPlayerBitField2(a, v.field), v.value) << v.field;
    const struct { u32 field; int flag; } flags[] = {{12, 1}, {13, 0}, {16, 1}, {14, 0}, {22, 1}, {23, 0}};
    for (auto f : flags) EXPECT_EQ(dbPlayerBitField(a, f.field), f.flag) << f.field;
    EXPECT_EQ(dbPlayerBitField(nullptr, 0), 0);
    EXPECT_EQ(dbPlayerAbility9(7), 0x0BCu);
    // No record: base record 0's block.
    EXPECT_EQ(static_cast<const void*>(dbPlayerAbilities(4990)), basePlayer(0) + 52);
}

}  // namespace
