// Block A's players and mode records: the value formula, status entries, the
// mode flag record and the block's clear.
#include "mode_rig.h"

#include "competition/career_clubs.h"
#include "competition/career_players.h"
#include "competition/career_squads.h"
#include "competition/career_record.h"

#include <array>

namespace {

using namespace moderig;
using CareerPlayers = Fixture;

using Block = std::array<u8, 72>;

// The block is seventy-two bytes with bit 7 set in each, so a reader that answers 0 does so
// because its index is a hole, not because the bit is clear. Flag A n sits in bit 7 of byte 2 + n
// and flag B n in bit 7 of byte 16 + n, yet A 1, A 13 and B 10 must read 0 here.
TEST_F(CareerPlayers, AbilityReadersSkipTheirHoles) {
    Block b{};
    for (u32 i = 0; i < 72; ++i) b[i] = u8(0x80 | i);
    EXPECT_EQ(mdaAbilityFlagA(b.data(), 0), 1);
    EXPECT_EQ(mdaAbilityFlagA(b.data(), 1), 0);
    EXPECT_EQ(mdaAbilityFlagA(b.data(), 13), 0);
    EXPECT_EQ(mdaAbilityFlagB(b.data(), 10), 0);
    // Flags B 14 to 16 leave the bit 7 pattern and share byte 30 as bits 0 to 2. 0x05 is binary
    // 101, which gives 1, 0, 1.
    b[30] = 0x05;
    EXPECT_EQ(mdaAbilityFlagB(b.data(), 14), 1);
    EXPECT_EQ(mdaAbilityFlagB(b.data(), 15), 0);
    EXPECT_EQ(mdaAbilityFlagB(b.data(), 16), 1);
    EXPECT_EQ(mdaAbilityValue(b.data(), 0), 2);     // low seven bits of byte 2
    EXPECT_EQ(mdaAbilityValue(b.data(), 21), 0x98); // byte 24 whole
    // Value 25 is out of sequence: 0x97 is 0x80 | 23, so it comes from byte 23, before the byte of
    // value 21.
    EXPECT_EQ(mdaAbilityValue(b.data(), 25), 0x97);
    b[29] = 0x2b;   // bits 0-2 = 3, bits 3-5 = 5
    EXPECT_EQ(mdaAbilityValue(b.data(), 26), 3);
    EXPECT_EQ(mdaAbilityValue(b.data(), 27), 5);
    // Values run from 0 to 28, and an index past them gives 0.
    EXPECT_EQ(mdaAbilityValue(b.data(), 29), 0);
}

TEST_F(CareerPlayers, PlayerValueAddsFlagsStepsAndSkillsWithinItsRange) {
    Block zero{};
    // Every value 0: 29 steps of 1.
    EXPECT_EQ(mdaPlayerValueOf(zero.data()), 29);
    EXPECT_EQ(mdaPlayerValueOf(nullptr), 1);

    Block b{};
    b[2 + 4] = 0x80;            // flag A 4: at least 30
    b[2 + 7] = 0x80;            // flag A 7 leaves 30 standing
    // The flag A base is the largest one that applies, not a sum: flag 0 raises the 30 to 50. Bit
    // 7 and the low seven bits of byte 2 are read apart, so 75 / 10 picks step 7 although the flag
    // is set.
    b[2 + 0] = 0x80 | 75;       // flag A 0: 50, value 0 = 75 -> step 7 (30)
    b[16] |= 0x80;              // flag B 0
    b[30] = 0x03;               // flag B 14 and 15
    // 50 + 30 + 28 other values of 0 + (2 x 3)^2
    u32 steps = 0;
    // Values 0 to 25 are divided by 10 to find their step, while the three-bit values 26 to 28
    // index the table directly. The sum of 28 shows that none of the flag bits set above leaks
    // into another value.
    for (u32 i = 1; i <= 28; ++i) steps += std::array<u32, 10>{1, 2, 3, 5, 7, 12, 20, 30, 45, 70}[i < 26 ? mdaAbilityValue(b.data(), i) / 10 : mdaAbilityValue(b.data(), i)];
    EXPECT_EQ(steps, 28u);
    EXPECT_EQ(mdaPlayerValueOf(b.data()), 50 + 30 + 28 + 36);

    // Bytes of 100 and more count as the top step. Every bit set gives the
    // most a block can: 50 + 26 x 70 + 3 x 30 + (2 x 21)^2.
    Block top{};
    // 255 / 10 would be 25, so the step index has to stop at 9. The three-bit values reach 7 at
    // most, hence 30 each, and 21 flags B count. The total is 3724.
    for (u32 i = 0; i < 72; ++i) top[i] = 0xff;
    EXPECT_EQ(mdaPlayerValueOf(top.data()), 50 + 26 * 70 + 3 * 30 + 42 * 42);
    Block big{};
    // Values 21 to 24 lie in bytes 24 to 27 and value 25 in byte 23. 250 also has bit 7 set, but
    // byte 26 is the hole of flag B 10, so five bytes raise only four flags.
    for (u32 i = 21; i <= 25; ++i) big[i == 25 ? 23 : 24 + (i - 21)] = 250;
    // Bytes 23-25 and 27 also carry flags B 7, 8, 9 and 11: (2 x 4)^2.
    EXPECT_EQ(mdaPlayerValueOf(big.data()), 24 + 5 * 70 + 64);
}

TEST_F(CareerPlayers, StatusEntriesByIdRange) {
    EXPECT_EQ(mdaPlayerStatus(0), a(kModePlayerEntriesOffset));
    EXPECT_EQ(mdaPlayerStatus(4989), a(kModePlayerEntriesOffset + 24 * 4989));
    // Ids from 6000 use a second array whose base is set back so that the full id can be
    // multiplied by 24. Id 5000 lies between the two ranges and has no entry.
    EXPECT_EQ(mdaPlayerStatus(6000), a(kSeasonRecordOffset - 364 + 24 * 6000));
    EXPECT_EQ(mdaPlayerStatus(5000), nullptr);
    u8* e = mdaPlayerStatus(7);
    // The word holds 0x555 from bit 10 up, and OR with 3 makes it 0x557. The halfword's top six
    // bits are set to show that they are masked off, leaving 7.
    wrU32(e, 0x00155400u | (3u << 10));
    wrU16(e + 4, 0xfc07);
    e[14] = 4;
    EXPECT_EQ(mdaPlayerStatusBits4(7), 7);
    EXPECT_EQ(mdaPlayerStatusBits10(7), (0x00155400u >> 10 | 3u) & 0x7ff);
    // Byte 14 is stored one lower than it is read, so 4 comes back as 5. An id without an entry
    // gives plain 0, not 1.
    EXPECT_EQ(mdaPlayerStatusByte14(7), 5);
    mdaSetPlayerStatusByte15(7, 66);
    EXPECT_EQ(mdaPlayerStatusByte15(7), 66);
    EXPECT_EQ(mdaPlayerStatusByte14(5000), 0);
}

TEST_F(CareerPlayers, ModeMapTakesFreeEntriesUntilFull) {
    // A key of 0xffff marks a free entry, so all keys must be set to it before the map can take
    // any.
    for (u32 n = 0; n < kModeMapEntries; ++n) wrU16(mdaModeRecord() + 72 + 4 * n, 0xffff);
    mdaModeMapSet(40, 3);
    mdaModeMapSet(40, 4);
    EXPECT_EQ(mdaModeMapGet(40), 4);
    // Key 40 already has an entry, and its second set replaced the value. Counting from 1
    // therefore adds just enough keys to fill the map before 77 is tried.
    for (u16 k = 1; k < kModeMapEntries; ++k) mdaModeMapSet(u16(1000 + k), 1);
    mdaModeMapSet(77, 9);
    EXPECT_EQ(mdaModeMapGet(77), 0) << "a full map drops the new key";
    mdaSetModeFlag16(17);
    EXPECT_EQ(mdaModeFlag16(1), 1);
    mdaSetModeFlagB(9);
    EXPECT_EQ(mdaModeFlagB(1), 1);
    EXPECT_EQ(mdaModeFlagA(1), 0);
    // Online, the getters stop reading the block: the mode value becomes 5 and key 40, still
    // stored, reads as 0.
    onlSetOnline(1);
    EXPECT_EQ(mdaModeValue(), 5u);
    EXPECT_EQ(mdaModeMapGet(40), 0);
}

TEST_F(CareerPlayers, ClearingTheBlockKeepsTheCareerPlayerFlag) {
    mdaSetCareerPlayerFlag(1);
    // One byte inside the block and its very last byte show that the clear covers the full size.
    // It is not all zeros afterwards: eight halfwords at 596 of the mode record are set to 0xffff.
    a(1000)[0] = 7;
    a(kModeBlockASize - 1)[0] = 9;
    mdaClearModeData();
    EXPECT_EQ(a(1000)[0], 0);
    EXPECT_EQ(a(kModeBlockASize - 1)[0], 0);
    EXPECT_EQ(mdaCareerPlayerFlag(), 1);
    for (u32 n = 0; n < 8; ++n) EXPECT_EQ(rdU16(mdaModeRecord() + 596 + 2 * n), 0xffff);
    a(1000)[0] = 7;
    // The clear does nothing while online, so the 7 must outlive it.
    onlSetOnline(1);
    mdaClearModeData();
    onlSetOnline(0);
    EXPECT_EQ(a(1000)[0], 7);
}

TEST_F(CareerPlayers, SquadsGoThroughTheOrderTableAndKeepSixteenBitIds) {
    // Team lookups search the slots by id, so the rest are marked unused to leave slot 4 as the
    // one match for team 130.
    for (u32 t = 0; t < kModeTeamSlots; ++t) wrU16(mdaTeamSlot(t), 0xffff);
    u8* club = mdaTeamSlot(4);
    wrU16(club, 130);
    // The order is reversed so that position and entry differ: position 0 leads to entry 31. Code
    // that skipped the order table would miss player 4321.
    for (u32 n = 0; n < kSquadSize; ++n) club[kSquadOrderAt + n] = u8(31 - n);
    wrU16(mdaSquadEntry(4, 31), 4321);
    mdaSquadEntry(4, 31)[3] = 9;
    EXPECT_EQ(mdaSquadPlayerId(130, 0), 4321);
    EXPECT_EQ(mdaSquadShirtOfTeam(130, 0), 9);
    EXPECT_EQ(mdaSquadPlayerId(131, 0), 0);
    EXPECT_EQ(mdaSquadPlayerId(130, 32), 0);
    EXPECT_EQ(mdaSquadOrderIndex(4, 32), 255);

    // Teams 311 and 312 are read from slots 179 and 180. Ids above 0x7000 must come back whole,
    // and another team or a third argument of 1 gives 0.
    wrU16(mdaSquadEntry(179, 3), 0x7003);
    wrU16(mdaSquadEntry(180, 0), 0x7020);
    EXPECT_EQ(mdaUserTeamPlayerId(311, 3, 0), 0x7003);
    EXPECT_EQ(mdaUserTeamPlayerId(312, 0, 0), 0x7020);
    EXPECT_EQ(mdaUserTeamPlayerId(313, 0, 0), 0);
    EXPECT_EQ(mdaUserTeamPlayerId(311, 3, 1), 0);
}

}  // namespace

#include "competition/career_tables.h"
#include "football/players.h"

namespace {

using CareerTables = moderig::Fixture;

TEST_F(CareerTables, RegionAndGroupTablesByTheirCells) {
    // Team 0 is a real answer, as in region 0, format 2, index 31, so a cell without a team has to
    // be 0xffff. Region 2, format 2 has four cells: index 3 gives 43 and index 4 gives none.
    struct Case {
        u8 region, format, index;
        u16 team;
    } groups[] = {{0, 1, 9, 3}, {0, 2, 31, 0}, {4, 2, 5, 53}, {1, 1, 7, 228}, {2, 1, 5, 230}, {2, 2, 3, 43},
                  {2, 2, 4, 0xffff}, {3, 1, 11, 232}, {5, 1, 0, 0xffff}, {1, 3, 0, 0xffff}};
    for (const Case& c : groups)
        EXPECT_EQ(mdaGroupTeam(c.region, c.format, c.index), c.team)
            << int(c.region) << " " << int(c.format) << " " << int(c.index);
    EXPECT_EQ(mdaRegionTeam(4, 16), 241);
    EXPECT_EQ(mdaRegionTeam(1, 8), 223);
    EXPECT_EQ(mdaRegionTeam(2, 6), 0xffff);
    EXPECT_EQ(mdaGroupSize(2, 2), 4);
    EXPECT_EQ(mdaGroupSize(3, 2), 2);
    EXPECT_EQ(mdaGroupSize(6, 1), 0);
}

TEST_F(CareerTables, CareerPlayersBecomePlayerRecordsInTheirOwnBuffers) {
    u8* p = mdaCareerPlayerPtr(3);
    // A career player's record holds a word at 0, 72 ability bytes at 4, a two-byte-character name
    // at 76, a shirt name at 108 and the id at 126. The player record built from it keeps just the
    // word's low half, 0xcdef, at 48.
    wrU32(p, 0x00abcdefu);
    for (u32 i = 0; i < 72; ++i) p[4 + i] = u8(i);
    std::memcpy(p + 76, "N\0a\0m\0e\0", 8);
    std::memcpy(p + 108, "SHIRT", 5);
    wrU16(p + 126, 0x7003);
    EXPECT_EQ(mdaCareerPlayerIndex(0x7003), 3);
    EXPECT_EQ(mdaCareerPlayerById(0x7003), p);
    EXPECT_EQ(mdaCareerPlayerIndex(0x7004), 255);
    wrU16(mdaCareerPlayerPtr(33) + 126, 0x7021);
    EXPECT_EQ(mdaCareerPlayerIndex(0x7021), 255) << "records past 31 are reached by index only";

    auto* r = static_cast<u8*>(mdaCareerPlayerRecord(0x7003));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r, "N\0a\0m\0e\0", 8), 0);
    EXPECT_EQ(std::memcmp(r + 32, "SHIRT", 5), 0);
    EXPECT_EQ(rdU16(r + 48), 0xcdef);
    EXPECT_EQ(r[50], 255);
    EXPECT_EQ(r[51], 0);
    EXPECT_EQ(r[52 + 71], 71);
    // Each call fills the same buffer again, so a caller's changes to the returned record are lost
    // and an earlier pointer sees the new contents.
    r[0] = 'X';
    EXPECT_EQ(mdaCareerPlayerRecord(0x7003), r) << "the fourth buffer, rebuilt";
    EXPECT_EQ(r[0], 'N');
    EXPECT_NE(mdaCareerPlayerRecord(0x7003), nullptr);
    onlSetOnline(1);
    EXPECT_EQ(mdaCareerPlayerRecord(0x7003), nullptr);
    EXPECT_EQ(mdaCareerPlayerIndex(0x7003), 255);
}

TEST_F(CareerTables, CareerPlayersSquadPositionInEitherMatchTeam) {
    mdaSetRecHalf372(0x7005);
    u8* club = mdaTeamSlot(9);
    for (u32 n = 0; n < kSquadSize; ++n) club[kSquadOrderAt + n] = u8(n);
    wrU16(mdaSquadEntry(9, 12), 0x7005);
    // Header bytes 1 and 2 name the team slots of the two sides. Slot 4 lacks the career player,
    // so side 1 gives 255, while side 2 finds him at position 12 through slot 9's order.
    mdaMatchUpHeader()[1] = 4;
    mdaMatchUpHeader()[2] = 9;
    EXPECT_EQ(mdaCareerSquadPosSide1(), 255);
    EXPECT_EQ(mdaCareerSquadPosSide2(), 12);
    gwbSetGameMode(GAME_MODE_CAREER);
    mdaSetCareerPlayerFlag(1);
    EXPECT_EQ(mdaCareerPlayerIfActive(77), 77u);
    mdaSetCareerPlayerFlag(0);
    EXPECT_EQ(mdaCareerPlayerIfActive(77), 0u);
}

}  // namespace

namespace {

using CareerSquadFill = moderig::Fixture;

TEST_F(CareerSquadFill, AFilledSlotHasItsOrderStartersAndFormationMark) {
    u8* t = mdaTeamSlot(7);
    // The 0xee fill makes leftovers visible: each field checked below must have been written by
    // the fill itself, even for team 0xffff.
    std::memset(t, 0xee, kModeTeamSlotBytes);
    mdaFillTeamSlot(0xffff, 7);
    EXPECT_EQ(mdaTeamSlotTeamId(7), 0xffff);
    for (u32 n = 0; n < kSquadSize; ++n) EXPECT_EQ(mdaSquadOrderIndex(7, n), n);
    EXPECT_EQ(t[1254 + 10], 10);
    EXPECT_EQ(mdaSquadPlayerIdOf(7, 0), 0);
    EXPECT_EQ(mdaSquadEntry(7, 0)[16] & 0x0f, 2);
    EXPECT_EQ(rdU16(t + 76), 0xffff);
    EXPECT_EQ(rdU32(t + 52), 0u);

    // The edited user team numbers its formation bytes 82-113, unless the
    // season says otherwise; its squad stays as it was.
    mdaFillTeamSlot(371, 8);
    EXPECT_EQ(mdaTeamSlot(8)[82], 0);
    EXPECT_EQ(mdaTeamSlot(8)[113], 31);
    moderig::a(kSeasonRecordOffset + 313905)[0] = 1;
    mdaFillTeamSlot(371, 9);
    EXPECT_EQ(mdaTeamSlot(9)[113], mdaTeamSlot(9)[114]) << "the formation copy as it came";
    wrU16(mdaSquadEntry(10, 0), 1234);
    mdaFillTeamSlot(315, 10);
    EXPECT_EQ(rdU16(mdaSquadEntry(10, 0)), 1234) << "user teams fill their own squads";
}

}  // namespace

namespace {

using CareerSlots = moderig::Fixture;

TEST_F(CareerSlots, NamesMarksHistoryAndCounters) {
    for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), 0xffff);
    EXPECT_EQ(mdaTeamName(3), nullptr) << "an unused slot";
    u8* t = mdaTeamSlot(3);
    wrU16(t, 90);
    // The name field spans bytes 3 to 52. With all fifty bytes in use the result must still end,
    // so the last byte gives way and 49 characters remain.
    std::memset(t + 3, 'A', 49);   // an override without its end
    t[52] = 'Z';
    const char* name = mdaTeamName(3);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::strlen(name), 49u);

    // A mark of 32 makes slot 3 a user club, whereas 33 is out of range and leaves slot 4 without
    // one.
    mdaSetUserMark(3, 32);
    mdaSetUserMark(4, 33);
    mdaSetUserMark(131, 1);
    EXPECT_EQ(mdaIsUserClub(3), 1);
    EXPECT_EQ(mdaIsUserClub(4), 0);
    EXPECT_EQ(mdaCountTeamsOfKind(), 1u) << "slots past 130 do not count";
    gwbSetGameMode(9);
    EXPECT_EQ(mdaCountTeamsOfKind(), 0u);

    u8* h = mdaTeamHistory(3);
    // Entries move one place towards the end and the last value, 4, drops out. The move has to run
    // from the end backwards, or 1 would be copied into every place.
    h[39] = 1, h[40] = 2, h[41] = 3, h[42] = 4;
    mdaShiftTeamHistory(3);
    EXPECT_EQ(h[42], 3);
    EXPECT_EQ(h[41], 2);
    EXPECT_EQ(h[40], 1);
    mdaBumpSlotCounter(3);
    mdaBumpSlotCounter(3);
    EXPECT_EQ(mdaSlotCounter(3), 2);
    mdaClearSlotCounters();
    EXPECT_EQ(mdaSlotCounter(3), 0);
    EXPECT_EQ(mdaSlotCounter(181), 0);
}

}  // namespace
