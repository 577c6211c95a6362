/*
 * Checks how a team and slot, or a team and kit, turn into places in the database's squad, shirt
 * number and kit tables, and how requests out of range are turned away. The fixture's helpers
 * write straight into the image, so a lookup is tested against known bytes; setters are tested the
 * other way, by looking at the bytes they leave. Expected offsets are spelled out by hand, which
 * pins the table layout as well as the lookup. User teams keep their squads in records of their
 * own, and some kit sets lie outside the image. Steps within a test build on earlier writes, so
 * their order matters.
 */
#include "db_rig.h"

#include "football/kits.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/teams.h"
#include "runtime/game_work.h"

namespace {

using namespace dbrig;

class Squads : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        gwbSetGameMode(GAME_MODE_EXHIBITION);
    }
    // National rows hold 23 two-byte ids and club rows 32, with no gap between rows. A column past
    // the end therefore lands in the next row: natCell(10, 23) is natCell(11, 0).
    u8* natCell(u32 row, u32 col) { return img + kNatSquadsAt + 2 * (row * 23 + col); }
    u8* clubCell(u32 row, u32 col) { return img + kClubSquadsAt + 2 * (row * 32 + col); }
    void named(u32 id) { putName16(basePlayer(id), "P"); }
};

TEST_F(Squads, TableCells) {
    // Clubs count from 67, so team 100 gives row 33. Team 361 starts at row 67 and runs on over
    // the rows: slot 40 is row 67 + 40 / 23 = 68, column 40 - 23 = 17. Kind 4 means that no table
    // holds the slot; row and column are not compared there.
    const struct { u32 team, slot, kind, row, col; } cases[] = {
        {10, 4, 0, 10, 4}, {361, 40, 0, 68, 17}, {361, 184, 4, 361, 184}, {362, 0, 0, 73, 14}, {362, 32, 4, 362, 32},
        {100, 31, 1, 33, 31}, {329, 2, 1, 142, 2}, {356, 0, 1, 141, 0}, {250, 5, 3, 8, 5}, {371, 1, 2, 371, 1},
        {300, 1, 4, 300, 1}};
    for (auto c : cases) {
        // The call rewrites both arguments in place, team to row and slot to column, so it gets
        // copies.
        u32 t = c.team, s = c.slot;
        EXPECT_EQ(dbSquadTableIndex(&t, &s), c.kind) << c.team << "/" << c.slot;
        if (c.kind != 4) {
            EXPECT_EQ(t, c.row) << c.team;
            EXPECT_EQ(s, c.col) << c.team;
        }
    }
}

TEST_F(Squads, PlayerIdsAcrossTheRanges) {
    wrU16(natCell(10, 22), 55);
    wrU16(natCell(11, 0), 56);   // where slot 23 of team 10 would run on to
    wrU16(clubCell(33, 31), 77);
    wrU16(clubCell(136, 0), 88);
    dbUserTeamRecord(372)->squad[4] = 0x7044;
    u8* squads242 = dbLangSquads242();
    EXPECT_EQ(squads242, nullptr);   // not registered: no cell
    // Teams 368 and 369 give ids counted up from 0x7000, 32 to a team: 369 slot 5 is 0x7000 + 32 +
    // 5 = 0x7025. A slot past the row's end gives 0, not the neighbour's player.
    const struct { u16 team; u32 slot, source; u16 id; } cases[] = {
        {10, 22, 0, 55}, {10, 23, 0, 0}, {100, 31, 0, 77}, {100, 31, 1, 77}, {100, 32, 0, 0}, {351, 0, 2, 88},
        {369, 5, 0, 0x7025}, {368, 31, 0, 0x701F}, {368, 32, 0, 0}, {372, 4, 0, 0x7044}, {372, 32, 0, 0},
        {250, 0, 0, 0}, {300, 0, 0, 0}, {10, 22, 1, 0}};   // national source 1 reads the alternative table
    for (auto c : cases) EXPECT_EQ(dbSquadPlayerId(c.team, c.slot, c.source), c.id) << c.team << "/" << c.slot << "/" << c.source;
    EXPECT_EQ(dbSquadSize(351), 32u);
    EXPECT_EQ(dbSquadSize(350), 23u);
    EXPECT_EQ(dbSquadSize(370), 32u);
    dbSquadSetPlayerId(100, 0, 99);
    EXPECT_EQ(rdU16(clubCell(33, 0)), 99);
    dbSquadSetPlayerId(300, 0, 99);   // no cell: nothing
    EXPECT_EQ(dbSquadIndexOfPlayer(99, 100), 0u);
    // Empty slots hold 0, yet a search for player 0 gives 255, the not-found value, rather than
    // the first empty slot.
    EXPECT_EQ(dbSquadIndexOfPlayer(0, 100), 255u);
    EXPECT_EQ(dbSquadIndexOfPlayer(1234, 100), 255u);
}

TEST_F(Squads, FindingTheTeamOfAPlayerReachesTheLastClubs) {
    wrU16(clubCell(201 - 67, 3), 4321);
    wrU16(natCell(20, 0), 1111);
    wrU16(natCell(62, 0), 2222);
    EXPECT_EQ(dbFindTeamOfPlayer(4321, 3, 0, 0), 201);
    EXPECT_EQ(dbFindTeamOfPlayer(1111, 0, 0, 0), 20);
    EXPECT_EQ(dbFindTeamOfPlayer(2222, 2, 0, 0), 62);
    EXPECT_EQ(dbFindTeamOfPlayer(9, 3, 0, 0), 0xffff);
    dbUserTeamRecord(371)->squad[7] = 9;
    // The search that gave 0xffff above now succeeds, so search 3 covers user squads as well as
    // club rows.
    EXPECT_EQ(dbFindTeamOfPlayer(9, 3, 0, 0), 371);
}

TEST_F(Squads, ShirtNumbers) {
    named(5);
    named(6);
    wrU16(natCell(10, 2), 5);
    img[kNatShirtsAt + 10 * 23 + 2] = 14;          // the national table starts at an odd offset
    wrU16(clubCell(33, 1), 6);
    img[kClubShirtsAt + 33 * 32 + 1] = 21;
    wrU16(natCell(67, 0), 5);                       // team 361's first pool cell
    EXPECT_EQ(dbSquadShirtNumber(10, 2, 0), 14);
    EXPECT_EQ(dbSquadShirtNumber(10, 3, 0), 255);   // an empty slot
    EXPECT_EQ(dbSquadShirtNumber(100, 1, 0), 21);
    EXPECT_EQ(dbSquadShirtNumber(100, 1, 1), 21);
    EXPECT_EQ(dbSquadShirtNumber(100, 1, 2), 255);  // no alternative table
    EXPECT_EQ(dbSquadShirtNumber(361, 0, 0), 0);
    EXPECT_EQ(dbSquadShirtNumber(361, 1, 0), 255);
    dbSetSquadShirtNumber(10, 2, 0, 9);
    EXPECT_EQ(img[kNatShirtsAt + 10 * 23 + 2], 9);
    dbSetSquadShirtNumber(100, 1, 1, 8);
    EXPECT_EQ(img[kClubShirtsAt + 33 * 32 + 1], 8);
    dbSetSquadShirtNumber(100, 1, 0, 7);            // source 0 only through a competition
    EXPECT_EQ(img[kClubShirtsAt + 33 * 32 + 1], 8);
    // Slot 32 of row 33 would be 33 * 32 + 32 = 34 * 32, the next club's first number.
    dbSetSquadShirtNumber(100, 32, 1, 7);
    EXPECT_EQ(img[kClubShirtsAt + 34 * 32], 0);
    dbSetSquadShirtNumber(371, 31, 0, 3);
    EXPECT_EQ(dbUserTeamRecord(371)->shirtNumbers[31], 3);
    dbSetSquadShirtNumber(371, 32, 0, 3);
    std::vector<u8> before(img + kNatShirtsAt, img + kClubSquadsAt);
    dbSetSquadShirtNumber(250, 3, 1, 9);
    dbSetSquadShirtNumber(10, 23, 0, 9);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), img + kNatShirtsAt));
}

TEST_F(Squads, KitRecordsBySetKind) {
    u8* lt10 = static_cast<u8*>(memCalloc(1, 16, 456));
    dbLangTableSet(lt10, LT_KITS_311);
    u8* set10 = img + kNatKitsAt + 10 * 456;
    u8* set100 = img + kClubKitsAt + 33 * 648;
    // A national set is 456 bytes: four 88-byte colour records, 8 bytes from 352, then four
    // 24-byte part 3 records from 360. A club set goes on from 456 with 48-byte part 4 records,
    // the last at 456 + 3 * 48 = 600, ending at 648.
    const struct { u32 part; u16 team; s32 n; const u8* want; } cases[] = {
        {0, 320, 1, lt10 + 9 * 456 + 88},     // category 3, but a national-size set
        {4, 10, 0, nullptr},
        {4, 100, 3, set100 + 456 + 3 * 48},
        {0, 329, 2, tkitInMemoryColourRecords() + 2 * 88},
        {3, 329, 0, nullptr},
        {0, 327, 1, tkitInMemoryKitSets() + 88},
        {0, 10, 4, nullptr},
        {0, 10, -1, nullptr},
        {2, 10, 1, set10 + 356},
        {3, 10, 3, set10 + 360 + 72},
        {1, 100, 0, set100 + 352},
        {5, 100, 0, nullptr},
        {0, 357, 0, nullptr},                 // a club-kind team without kits
    };
    for (auto c : cases) EXPECT_EQ(tkitFindRecord(c.part, c.team, c.n, 0), c.want) << c.part << "/" << c.team << "/" << c.n;
    // Other national-kind teams share the built-in default set.
    EXPECT_NE(tkitColourRecord(358, 0), nullptr);
    EXPECT_EQ(tkitColourRecord(358, 0), tkitColourRecord(359, 0));
    EXPECT_EQ(tkitClubKitSet(10), nullptr);
    EXPECT_EQ(tkitClubKitSet(100), set100);
    EXPECT_EQ(tkitNationalKitSet(10), set10);

    // All three 5-bit channels are 31, and 31 * 8 = 248: the low bits stay 0, so full white does
    // not reach 255.
    wrU16(set10 + 2 * 3, 0x7FFF);
    u8 rgba[4];
    tkitColourToRgba(10, 0, 3, rgba);
    EXPECT_EQ(rgba[0], 248);
    EXPECT_EQ(rgba[1], 248);
    EXPECT_EQ(rgba[2], 248);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(tkitUsesDirectColours(10), 1);
    set10[80] = 0x80;
    EXPECT_EQ(tkitUsesDirectColours(10), 0);
    EXPECT_EQ(tkitAnyKitFlag84(10), 0);
    // One colour record with byte 84 set is enough, here the third.
    set10[2 * 88 + 84] = 1;
    EXPECT_EQ(tkitAnyKitFlag84(10), 1);
    tkitResetDesignLinks(10, 0);
    EXPECT_EQ(set10[360 + 24 * 2 + 3], 88);
    tkitResetPart2(10, 0);
    EXPECT_EQ(set10[352], 85);
    EXPECT_EQ(set10[354], 1);
}

TEST_F(Squads, DesignsColourBlocksAndSpecialKits) {
    EXPECT_EQ(tkitDesignRecordByIndex(79), img + kDesignsAt + 79 * 608);
    EXPECT_EQ(tkitDesignRecordByIndex(83), dbSlot(15) + 740 + 3 * 608);
    EXPECT_EQ(tkitDesignRecordByIndex(84), dbSlot(16) + 740);
    EXPECT_EQ(tkitDesignRecordByIndex(88), nullptr);
    u8* blocks = img + kColourBlocksAt;
    const u8 v[2] = {0x34, 0x12};
    tkitColourBlockWrite(8, 8, 3, v);
    // Blocks are 92 bytes, rows 18 and values 2, so this value sits at 736 + 54 + 16 = 806, low
    // byte first.
    EXPECT_EQ(rdU16(blocks + 92 * 8 + 18 * 3 + 16), 0x1234);
    u8 out[2] = {0, 0};
    tkitColourBlockReadCurrent(8, 8, 3, out);
    EXPECT_EQ(rdU16(out), 0x1234);
    std::vector<u8> before(blocks, blocks + 828);
    tkitColourBlockWrite(9, 0, 0, v);
    // Unchecked, index 9 would spill into the next row at offset 18, and row 4 below would reach
    // offset 72, past the four rows.
    tkitColourBlockWrite(0, 9, 0, v);
    tkitColourBlockWrite(0, 0, 4, v);
    tkitSetColourBlockByte(0, 9, 5);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), blocks));
    tkitSetColourBlockByte(2, 8, 5);
    EXPECT_EQ(blocks[92 * 2 + 80], 5);
    EXPECT_EQ(tkitColourBlockByte(2, 8), 5);
    EXPECT_EQ(tkitColourBlockByte(2, 9), 0);
    EXPECT_EQ(tkitColourBlockByteDefault(2, 8), 0);   // no language defaults

    tkitSetSpecialKit(0, 0);
    tkitSetSpecialKit(1, 1);
    EXPECT_EQ(tkitSpecialKitFlag(), 1);
    // The new value for 1 replaces the earlier one, and the flag drops back to 0.
    tkitSetSpecialKit(1, 2);
    EXPECT_EQ(tkitSpecialKitFlag(), 0);
    EXPECT_EQ(tkitModelVariant(0, 1), 1u);
    EXPECT_EQ(tkitModelVariant(3, 0), 2u);
}

}  // namespace
