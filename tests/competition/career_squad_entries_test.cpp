// Block A's squad entries field by field, the match-up's sub-records, the
// season and header bytes, and what each answers while the block is refused.
#include "mode_rig.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/career_squad_entries.h"
#include "competition/career_squads.h"

namespace {

using namespace moderig;
using CareerSquadEntries = Fixture;

// The index of the one team slot that this test group writes to and reads back.
constexpr u32 kSlot = 5;

// Entries lie 24 bytes apart, so entry 2 starts 48 bytes past kSquadEntriesAt. The tests write and
// read raw bytes here to check the accessors against the layout itself and not against each other.
u8* entry(u32 i) { return mdaTeamSlot(kSlot) + kSquadEntriesAt + 24 * i; }

// Squad position p holds entry 31 - p.
void reverseOrder() {
    // No position maps to its own number under this order, since p = 31 - p has no whole solution.
    // An accessor that confuses a position with an entry index therefore lands on the wrong entry.
    for (u32 p = 0; p < kSquadSize; ++p) mdaTeamSlot(kSlot)[kSquadOrderAt + p] = u8(31 - p);
}

TEST_F(CareerSquadEntries, PositionsGoThroughTheOrderTableAndIndicesDoNot) {
    reverseOrder();
    // Position 0 leads to entry 31 through the reversed table, so the id must appear there, with
    // the slot number in byte 2.
    mdaSetSquadPlayer(kSlot, 0, 1234);
    EXPECT_EQ(rdU16(entry(31)), 1234);
    EXPECT_EQ(entry(31)[2], kSlot) << "the slot the player is registered for";
    mdaSetSquadShirt(kSlot, 1, 17);
    EXPECT_EQ(entry(30)[3], 17);
    EXPECT_EQ(mdaSquadShirt(kSlot, 1), 17);
    // The search runs backwards, from entry index to position. It answers 255 for 40, which the
    // table does not hold.
    EXPECT_EQ(mdaSquadPositionOf(kSlot, 31), 0);
    EXPECT_EQ(mdaSquadPositionOf(kSlot, 0), 31);
    EXPECT_EQ(mdaSquadPositionOf(kSlot, 40), 255);
    // A zeroed table names entry 0 at each position, which leaves entry 3 without one.
    std::memset(mdaTeamSlot(kSlot) + kSquadOrderAt, 0, kSquadSize);
    EXPECT_EQ(mdaSquadPositionOf(kSlot, 3), 255) << "no order entry names entry 3";

    // The order table is still all zero here, so a call that went through it would reach entry 0
    // instead of entry 2.
    mdaSetSquadEntryId(kSlot, 2, 4321);
    mdaSetSquadEntryShirt(kSlot, 2, 9);
    EXPECT_EQ(rdU16(entry(2)), 4321);
    EXPECT_EQ(mdaSquadEntryId(kSlot, 2), 4321);
    EXPECT_EQ(entry(2)[3], 9);
    // The high nibble is filled as well, so the expected 7 shows that only the low four bits of
    // 0xa7 are returned.
    entry(2)[12] = 0xa7;
    EXPECT_EQ(mdaSquadEntryAt12(kSlot, 2), entry(2) + 12);
    EXPECT_EQ(mdaSquadEntryNibble12(kSlot, 2), 7);
    EXPECT_EQ(mdaSquadEntryByte16(kSlot, 2), entry(2) + 16);
    EXPECT_EQ(mdaSquadEntryNibble12(181, 2), 0);
    EXPECT_EQ(mdaSquadEntryAt12(kSlot, 32), nullptr);
    mdaSetSquadEntryId(kSlot, 32, 1);   // past the squad: nothing
    // Entry 31 still holds the id written through position 0, so index 32 was not clamped to the
    // last entry.
    EXPECT_EQ(rdU16(entry(31)), 1234);

    // Match slot 1's club: its filled entries, wherever they lie.
    mdaMatchUpHeader()[1] = u8(kSlot);
    // Byte 1 of the match-up header names the team slot to count. Entries 31 and 2 have ids and
    // make 2; entry 30 was given only a shirt number and does not count.
    EXPECT_EQ(mdaSquadCount(), 2u);
    mdaMatchUpHeader()[1] = 200;
    EXPECT_EQ(mdaSquadCount(), 0u);
}

TEST_F(CareerSquadEntries, PlayerStatReadsTheFieldOfItsKindGroup) {
    // The player is looked up by id, and the kind then chooses the byte. The bits above each field
    // are set too, so a missing mask would show: 0xf9 must give 9, not 249.
    wrU16(entry(4), 700);
    entry(4)[6] = 0xff;    // bits 0-4: 31
    entry(4)[8] = 0xf9;    // bits 0-3: 9
    entry(4)[10] = 0xf5;   // bits 0-3: 5
    // Kinds 0 and 6 read byte 6, kinds 1, 2, 7 and 8 read byte 8, and kinds 12, 16 and 25 read
    // byte 10. The neighbours 11, 17, 24 and 26 check that the last group does not spread.
    const struct { u32 kind; u8 want; } cases[] = {{0, 31}, {6, 31}, {1, 9}, {2, 9}, {7, 9}, {8, 9}, {12, 5}, {16, 5},
                                                   {25, 5}, {3, 0}, {11, 0}, {17, 0}, {24, 0}, {26, 0}};
    for (auto c : cases) EXPECT_EQ(mdaSquadPlayerStat(kSlot, 700, c.kind), c.want) << c.kind;
    EXPECT_EQ(mdaSquadPlayerStat(kSlot, 701, 0), 0) << "not in the squad";
    EXPECT_EQ(mdaSquadPlayerStat(181, 700, 0), 0);
}

TEST_F(CareerSquadEntries, MatchUpSeasonAndHeaderPlaces) {
    u8* m = mdaMatchUpHeader();
    EXPECT_EQ(mdaMatchUpAt2996(), m + 2996);
    EXPECT_EQ(mdaMatchUpRecord54(0), m + 499);
    // Index 31 is the last of 32 records. They end at 499 + 54 * 32 = 2227, exactly where the
    // 24-byte records begin.
    EXPECT_EQ(mdaMatchUpRecord54(31), m + 499 + 54 * 31);
    EXPECT_EQ(mdaMatchUpRecord54(32), nullptr);
    EXPECT_EQ(mdaMatchUpRecord24(31), m + 2227 + 24 * 31);
    EXPECT_EQ(mdaMatchUpRecord24(32), nullptr);
    EXPECT_EQ(mdaRecordAt783760(), a(783760));
    EXPECT_EQ(mdaRecordAt784020(), a(784020));
    EXPECT_EQ(mdaSeasonRecord(), a(kSeasonRecordOffset));
    EXPECT_EQ(mdaSeasonSub(), a(kSeasonRecordOffset + 306712));
    mdaSetSeasonFlag(1);
    // The flag is read at its raw offset from the season record, 7193 bytes into the part that
    // mdaSeasonSub returns.
    EXPECT_EQ(a(kSeasonRecordOffset + 313905)[0], 1);
    EXPECT_EQ(mdaSeasonFlag(), 1);
    u8* h = mdaHeader();
    // 0xef sets each bit except bit 4 and 0x10 sets bit 4 alone, so the two values pin the flag to
    // that bit and its answer to 0 or 1.
    h[14] = 0xef;
    EXPECT_EQ(mdaHeaderFlag14(), 0);
    h[14] = 0x10;
    EXPECT_EQ(mdaHeaderFlag14(), 1);
    h[49] = 77;
    h[5303] = 3;
    h[5304] = 4;
    EXPECT_EQ(mdaHeaderByte49(), 77);
    EXPECT_EQ(mdaHeaderPairByte(0), 3);
    EXPECT_EQ(mdaHeaderPairByte(1), 4);
    EXPECT_EQ(mdaHeaderPairByte(2), 0);
}

// Online, every reader gives its absent answer and every writer leaves the block alone.
TEST_F(CareerSquadEntries, EveryAccessorIsRefusedWhileOnline) {
    // Position 31 now holds entry 0, the entry filled below, so calls by position and by index aim
    // at the same data.
    reverseOrder();
    wrU16(entry(0), 55);
    entry(0)[6] = 3;
    entry(0)[12] = 5;
    a(kSeasonRecordOffset + 313905)[0] = 1;
    mdaMatchUpHeader()[1] = u8(kSlot);
    mdaHeader()[14] = 0x10;
    mdaHeader()[49] = 1;
    mdaHeader()[5303] = 1;
    // The copy is taken after the seeding and before going online, and it is compared once the
    // block is offline again. The value 9 written in between differs from the seeded 55 and 1, so
    // a write that got through would change the block.
    std::vector<u8> before(a(0), a(0) + kModeBlockASize);
    onlSetOnline(1);
    EXPECT_EQ(mdaSquadCount(), 0u);
    EXPECT_EQ(mdaSquadPositionOf(kSlot, 31), 255);
    EXPECT_EQ(mdaSquadShirt(kSlot, 31), 0);
    EXPECT_EQ(mdaSquadEntryId(kSlot, 0), 0);
    EXPECT_EQ(mdaSquadEntryAt12(kSlot, 0), nullptr);
    EXPECT_EQ(mdaSquadEntryNibble12(kSlot, 0), 0);
    EXPECT_EQ(mdaSquadEntryByte16(kSlot, 0), nullptr);
    EXPECT_EQ(mdaSquadPlayerStat(kSlot, 55, 0), 0);
    EXPECT_EQ(mdaSeasonRecord(), nullptr);
    EXPECT_EQ(mdaSeasonFlag(), 0);
    EXPECT_EQ(mdaSeasonSub(), nullptr);
    EXPECT_EQ(mdaHeaderFlag14(), 0);
    EXPECT_EQ(mdaHeaderByte49(), 0);
    EXPECT_EQ(mdaHeaderPairByte(0), 0);
    EXPECT_EQ(mdaMatchUpAt2996(), nullptr);
    EXPECT_EQ(mdaMatchUpRecord54(0), nullptr);
    EXPECT_EQ(mdaMatchUpRecord24(0), nullptr);
    EXPECT_EQ(mdaRecordAt783760(), nullptr);
    EXPECT_EQ(mdaRecordAt784020(), nullptr);
    mdaSetSquadPlayer(kSlot, 31, 9);
    mdaSetSquadShirt(kSlot, 31, 9);
    mdaSetSquadEntryId(kSlot, 0, 9);
    mdaSetSquadEntryShirt(kSlot, 0, 9);
    mdaSetSeasonFlag(9);
    mdaFillTeamSlot(315, kSlot);
    onlSetOnline(0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), a(0)));
}

// Teams 202-241 and 311-326 take the rebuilt formation record (here, without
// the language data, the cleared one), then their own id; others keep the copy.
TEST_F(CareerSquadEntries, FilledSlotsOfGameModeTeamsRebuildTheirFormation) {
    // The cases sit on both ends of each range and just past the upper ends, with 0xffff as an id
    // far outside them.
    const struct { u16 team; bool rebuilt; } cases[] = {{202, true}, {241, true}, {311, true}, {326, true},
                                                        {242, false}, {327, false}, {0xffff, false}};
    for (auto c : cases) {
        u8* t = mdaTeamSlot(kSlot);
        // The 364 bytes are refilled for each case, so a record cleared by the case before cannot
        // pass for a fresh result.
        std::memset(t + 76, 0xee, 364);
        mdaFillTeamSlot(c.team, kSlot);
        EXPECT_EQ(rdU16(t + 76), c.team);
        // Byte 200 of the record tells the outcomes apart: 0 after a rebuild, 0xee where the old
        // bytes were kept. The id in the first two bytes is the team's either way.
        EXPECT_EQ(t[76 + 200], c.rebuilt ? 0 : 0xee) << c.team;
    }
}

}  // namespace
