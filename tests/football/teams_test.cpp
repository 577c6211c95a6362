/*
 * Reads and writes team data through the database functions and compares the results with bytes at
 * known offsets in club records and user team blocks. The fixture installs the image and a
 * language overlay first, since the tests patch records inside them. The early tests cover names,
 * emblems, stadiums, kit styles and formations for the different id ranges. The later ones build
 * user team 371 or 372 from another team, or copy one onto the other, and check which ids are
 * rewritten on the way.
 */
#include "db_rig.h"

#include "football/kits.h"
#include "football/players.h"
#include "football/squads.h"
#include "football/team_images.h"
#include "football/teams.h"
#include "net/online.h"
#include "overlays/database/database_lang.h"

#include <string>
#include <vector>

namespace {

class Teams : public dbrig::Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        languageOverlay(3);   // region names "Team NNN f"
    }
    // A club record at its offsets: name, short name, source id, flag, emblems.
    void putClub(u32 team, const char* name, const char* shortName, u8 edited, u32 emblem) {
        // The full name starts at byte 0 and has 49 bytes, the short name starts at 49, and the
        // edited flag is byte 56.
        u8* r = clubRecord(team);
        std::memcpy(r, name, std::strlen(name) + 1);
        std::memcpy(r + 49, shortName, std::strlen(shortName) + 1);
        wrU16(r + 54, u16(team));
        r[56] = edited;
        // The two emblem words differ on purpose: emblem 77 puts 1077 at byte 60 and 77 at byte
        // 64, so a result shows which word was read.
        wrU32(r + 60, emblem + 1000);
        wrU32(r + 64, emblem);
    }
    // Any id other than 371 gives the second user team's block, so pass 371 or 372.
    u8* userBlock(u32 team) { return dbSlot(team == 371 ? 15 : 16); }
};

TEST_F(Teams, ClubNamesFollowTheLanguageDataUntilEdited) {
    putClub(100, "Stored Name", "STO", 0, 5);
    // With the edited flag at 0 the stored name is passed over for the language text; the second
    // argument 1 asks for the short name.
    EXPECT_STREQ(dbTeamName(100, 0, 0), "Team 100 f");
    EXPECT_STREQ(dbTeamName(100, 1, 0), "100");
    // Flipping the flag is enough, as the stored bytes were there all along.
    clubRecord(100)[56] = 1;
    EXPECT_STREQ(dbTeamName(100, 0, 0), "Stored Name");
    // The third argument 1 asks for the language text even while the club is edited.
    EXPECT_STREQ(dbTeamName(100, 0, 1), "Team 100 f");
    dbSetTeamName(100, 0, "Team 100 f");
    dbSetTeamName(100, 1, "100");
    EXPECT_EQ(clubRecord(100)[56], 0);   // back to the default texts
    dbSetTeamName(100, 0, "A name far longer than the forty-nine bytes its field holds, cut");
    EXPECT_EQ(clubRecord(100)[56], 1);
    // The cut leaves 48 characters and a terminator in byte 48, the last of the field.
    EXPECT_EQ(clubRecord(100)[48], 0);
    EXPECT_EQ(std::strlen(dbTeamName(100, 0, 0)), 48u);
    dbSetTeamName(100, 1, "LONG");
    EXPECT_STREQ(dbTeamName(100, 1, 0), "LON");
    // A user team is always edited.
    dbSetTeamName(371, 0, "Team 371 f");
    // The name equals the default text, which would clear a club's flag, yet a user team keeps 1.
    EXPECT_EQ(userBlock(371)[56], 1);
    EXPECT_STREQ(dbTeamName(400, 0, 0), "NULL");
    EXPECT_STREQ(dbTeamName(68, 0, 0), "Harbour Rovers");
    dbSetTeamName(10, 0, "Not stored");   // national teams have no record
    EXPECT_STREQ(dbTeamName(10, 0, 0), "Team 010 f");
}

// A card image whose club and user team names fill their fields: the names
// end inside them once installed, not in the next record.
TEST_F(Teams, NamesFromAnImageEndInsideTheirFields) {
    // All 49 bytes are letters, with no terminator, and the short name below is filled the same
    // way.
    std::memset(clubRecord(100), 'A', 49);
    std::memcpy(clubRecord(100) + 49, "BBBB", 4);
    clubRecord(100)[56] = 1;
    putClub(101, "Next Club", "NXT", 1, 6);
    // Installing is the step that ends the names, so it has to follow the patched bytes.
    dbInstallDatabaseFile(img);
    u8* block = static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize));
    // 53 bytes cover both name fields, 49 and 4; setting the slot then cuts them to 48 and 3
    // characters.
    std::memset(block, 'U', 53);
    dbSetSlot(block, DB_SLOT_USER_TEAM_A);
    EXPECT_EQ(std::string(dbTeamName(100, 0, 0)), std::string(48, 'A'));
    EXPECT_STREQ(dbTeamName(100, 1, 0), "BBB");
    EXPECT_STREQ(dbTeamName(101, 0, 0), "Next Club");
    EXPECT_EQ(std::string(dbTeamName(371, 0, 0)), std::string(48, 'U'));
    EXPECT_STREQ(dbTeamName(371, 1, 0), "UUU");
}

// Image sets key a team by the emblem its record names: a club's edited
// emblem (354 and up) and user teams' emblems show in every class; a user
// team takes its club emblem only while it is a club (category 3).
TEST_F(Teams, ImageSetsTakeTheTeamsRecordedEmblem) {
    putClub(100, "C", "CCC", 0, 77);
    putClub(101, "D", "DDD", 0, 354);
    // Word 60 is the user team's own emblem and word 64 its club emblem: with base team 67 the
    // result is 444, with base team 10 it is 450.
    wrU32(userBlock(371) + 60, 450);
    wrU32(userBlock(371) + 64, 444);
    dbUserTeamRecord(372)->baseTeam = 10;
    wrU32(userBlock(372) + 60, 445);
    wrU32(userBlock(372) + 64, 451);
    // Team 300 is the row that depends on the online flag: 136 offline, 373 online.
    const struct { u16 team; u16 base; u8 online; s32 emblem; } cases[] = {
        {100, 0, 0, 77},  {101, 0, 0, 354},   {371, 67, 0, 444},  {371, 10, 0, 450},  {372, 10, 0, 445},
        {10, 0, 0, 10},   {300, 0, 0, 136},   {300, 0, 1, 373},   {0xffff, 0, 0, 460}};
    for (int cls : {1, 2})
        for (auto c : cases) {
            // Team 371 appears with two base teams, so the base is written again for its rows.
            if (c.team == 371) dbUserTeamRecord(371)->baseTeam = c.base;
            onlSetOnline(c.online);
            EXPECT_EQ(timgTeamEmblemId(cls, c.team), c.emblem)
                << c.team << " base " << c.base << " online " << int(c.online) << " class " << cls;
        }
    onlSetOnline(0);
    // 0x10000 would become team 0 if it were cut to 16 bits; it must be treated as out of range
    // instead.
    EXPECT_EQ(timgTeamEmblemId(1, 0x10000), 460);
}

TEST_F(Teams, EmblemIdsByRange) {
    putClub(100, "C", "CCC", 0, 77);
    dbUserTeamRecord(371)->baseTeam = 67;
    wrU32(userBlock(371) + 60, 450);
    wrU32(userBlock(371) + 64, 444);
    dbUserTeamRecord(372)->baseTeam = 10;
    wrU32(userBlock(372) + 60, 445);
    // The last row works out to 72: 360 less twice 144. Team 371 has a club as base and shows word
    // 64, while 372 has base team 10 and shows word 60.
    const struct { u16 team; u32 emblem; } cases[] = {
        {10, 10}, {100, 77}, {250, 106}, {352, 101}, {356, 101}, {327, 460}, {330, 460}, {0xffff, 460},
        {280, 136}, {300, 136}, {371, 444}, {372, 445}, {360, 360 % 144 - 144 + 144}};
    for (auto c : cases) EXPECT_EQ(dbTeamEmblemId(c.team), c.emblem) << c.team;
    // As an emblem id 0xffff means 101, whereas the same number as a team id gave 460 above.
    EXPECT_EQ(dbEmblemIdClamp(0xffff), 101u);
    EXPECT_EQ(dbEmblemIdClamp(200), 460u);
    EXPECT_EQ(dbEmblemIdClamp(50), 50u);
    EXPECT_STREQ(dbEmblemNameText(0xffff, 0), "Emblem 101 f");
    EXPECT_EQ(dbEmblemNameText(144, 0), nullptr);
    // 12 is refused and the design stays 0; 11 is the highest number accepted here.
    dbSetTeamEmblemDesign(100, 12);
    EXPECT_EQ(dbTeamEmblemDesign(100), 0);
    dbSetTeamEmblemDesign(100, 11);
    EXPECT_EQ(dbTeamEmblemDesign(100), 11);
}

TEST_F(Teams, StadiumsStylesAndCountries) {
    dbTeamHomeStadiumTable()[100] = 9;
    dbTeamKitStyleTable()[100] = 0x21;
    dbTeamHomeStadiumTable()[250] = 7;
    putClub(100, "C", "CCC", 0, 1);
    clubRecord(100)[81] = 3;
    // The second argument 0 reads the club's own record, byte 81, and 1 reads the default table.
    // Team 250 has no club record, so its table value is returned either way.
    EXPECT_EQ(dbTeamHomeStadium(100, 0), 3);
    EXPECT_EQ(dbTeamHomeStadium(100, 1), 9);
    EXPECT_EQ(dbTeamHomeStadium(250, 0), 7);
    dbSetTeamHomeStadium(100, 4);
    // Byte 83 tells whether the stadium differs from the table: 4 against 9 sets it, and storing 9
    // again clears it.
    EXPECT_EQ(clubRecord(100)[83], 1);
    dbSetTeamHomeStadium(100, 9);
    EXPECT_EQ(clubRecord(100)[83], 0);
    dbSetTeamKitNumberStyle(100, 0x33, 0);
    EXPECT_EQ(dbTeamKitNumberStyle(100, 0), 0x33);
    EXPECT_EQ(clubRecord(100)[82], 1);
    dbSetTeamKitNumberStyle(100, 0x44, 1);
    // The last argument 1 drops the given 0x44 and goes back to the table's 0x21, which also
    // clears the flag at byte 82.
    EXPECT_EQ(dbTeamKitNumberStyle(100, 0), 0x21);
    EXPECT_EQ(clubRecord(100)[82], 0);
    dbSetTeamHomeStadium(250, 1);   // no record: nothing changes
    EXPECT_EQ(dbTeamHomeStadium(250, 0), 7);
    dbUserTeamRecord(371)->baseTeam = 100;
    // A user team takes its default stadium from its base team, here club 100.
    EXPECT_EQ(dbTeamHomeStadium(371, 1), 9);
    EXPECT_EQ(dbTeamKitNumberStyle(400, 0), 255);
    EXPECT_EQ(dbTeamCountry(400), 144);
    EXPECT_EQ(dbTeamCountry(10), 10);
    // A club's country is its id modulo 67, so base team 100 gives 33; once the team is marked as
    // created the answer is 6.
    EXPECT_EQ(dbTeamCountry(371), 100 % 67);
    dbSetUserTeamCreated(371, 1);
    EXPECT_EQ(dbTeamCountry(371), 6);
    dbUserTeamRecord(372)->baseTeam = 371;
    // The base of 372 is itself a user team, and the lookup follows it to 371's country.
    EXPECT_EQ(dbTeamCountry(372), 6);
    // The rows sit on the borders between tables: 201 is still in the main one, 202 starts a
    // second, and 279 is entry 37 of the one starting at 242. Records are 364 bytes long, a user
    // team holds its own, and team 300 has none.
    const struct { u16 team; const u8* want; } forms[] = {
        {0, dbFormationRecords()}, {201, dbFormationRecords() + 201 * 364}, {202, dbLangFormations202()},
        {279, dbLangFormations242() + 37 * 364}, {371, dbUserTeamRecord(371)->formation}, {300, nullptr}};
    for (auto f : forms) EXPECT_EQ(dbTeamFormationRecord(f.team), f.want) << f.team;
    // The second argument picks the direction: 0 goes from the 33x id to the club, 1 goes back. A
    // club without a partner, such as 72, comes back unchanged.
    EXPECT_EQ(dbClubPairId(335, 0), 71);
    EXPECT_EQ(dbClubPairId(331, 0), 76);   // the team select's partner of 331
    EXPECT_EQ(dbClubPairId(71, 1), 335);
    EXPECT_EQ(dbClubPairId(72, 1), 72);
}

TEST_F(Teams, AUserTeamBuiltFromAPairedClub) {
    putClub(71, "Saltmarsh United", "SAL", 0, 71);
    for (u32 i = 0; i < 20; ++i) {
        // Row 4 of the squad table is club 71's, with 32 entries of two bytes; 20 are filled and
        // 12 are left without a player.
        wrU16(img + dbrig::kClubSquadsAt + 2 * (4 * 32 + i), u16(1 + i));
        img[dbrig::kClubShirtsAt + 4 * 32 + i] = u8(i + 1);
        dbrig::putName16(basePlayer(1 + i), "Squad Man");
    }
    // 335 is the fourth id after 331, hence set 4 of 648 bytes.
    u8* set335 = dbLangKitSets331() + 4 * 648;   // team 335's club-size set
    wrU16(set335, 0x1234);
    // Design links begin 360 bytes into a kit set and take 24 bytes apiece; byte 3 is the number
    // of a 608-byte design.
    u8* links71 = img + dbrig::kClubKitsAt + 4 * 648 + 360;
    for (u32 i = 0; i < 4; ++i) {
        links71[24 * i + 2] = u8(i + 1);
        links71[24 * i + 3] = u8(10 + i);
        // A different fill per design, 0x50 to 0x53, shows a link that ends up at the wrong
        // picture.
        std::memset(img + dbrig::kDesignsAt + (10 + i) * 608, int(0x50 + i), 608);
    }
    std::memset(img + dbrig::kFormationsAt + 71 * 364, 0x66, 364);
    // 335 is paired with club 71, so the name, squad, formation and designs come from 71, while
    // the kit colours come from 335's own set.
    ASSERT_EQ(dbClubRecordCopyToUserTeam(335, 371), 1);
    UserTeamRecord* u = dbUserTeamRecord(371);
    EXPECT_STREQ(dbTeamRecordName(dbTeamRecord(371), 0), "Saltmarsh United");
    EXPECT_EQ(u->baseTeam, 335);
    EXPECT_EQ(dbTeamRecordSourceId(371), 71);
    EXPECT_EQ(rdU16(tkitColourRecord(371, 0)), 0x1234);
    for (u32 i = 0; i < 4; ++i) {
        // The designs are copied into the user team's own places and the links renumbered to
        // match: 10 to 13 become 80 to 83, with the other link bytes kept.
        EXPECT_EQ(tkitDesignLink(371, s32(i))[3], 80 + i);
        EXPECT_EQ(tkitDesignLink(371, s32(i))[2], i + 1);
        EXPECT_EQ(tkitDesignRecord(371, s32(i))[100], 0x50 + i);
    }
    EXPECT_EQ(u->formation[200], 0x66);
    for (u32 i = 0; i < 32; ++i) {
        // Squad members get new ids from 0x7060 up, and the players they were made from are kept
        // beside them: slot 3 holds 0x7063, made from player 4. Empty slots are 0 in both lists.
        EXPECT_EQ(u->squad[i], i < 20 ? 0x7060 + i : 0u) << i;
        EXPECT_EQ(u->sourcePlayers[i], i < 20 ? 1 + i : 0u) << i;
    }
    EXPECT_EQ(dbSquadPlayerId(371, 3, 0), 0x7063);
    EXPECT_EQ(dbSquadShirtNumber(371, 3, 0), 4);
    // 0x7023 lies in a second id range of the same team, 64 below the squad ids, and slot 3's name
    // is found there too.
    EXPECT_STREQ(dbPlayerNameText(0x7023, 0), "Squad Man");
    EXPECT_EQ(dbUserTeamPlayerSourceId(0x7063), 4u);
    EXPECT_EQ(dbTeamCategory(371), 3);
}

TEST_F(Teams, AUserTeamBuiltFreshFromALanguageTeam) {
    ASSERT_EQ(dbClubRecordCopyToUserTeam(250, 372), 1);
    EXPECT_STREQ(dbTeamName(372, 0, 0), "Team 250 f");
    // A fresh build puts team 250's emblem, 106, in both emblem words.
    EXPECT_EQ(rdU32(userBlock(372) + 60), 106u);
    EXPECT_EQ(rdU32(userBlock(372) + 64), 106u);
    for (u32 i = 72; i < 80; ++i) EXPECT_EQ(userBlock(372)[i], 0xFF) << i;
    EXPECT_EQ(dbTeamRecordSourceId(372), 250);
    EXPECT_EQ(userBlock(372)[56], 0);
}

TEST_F(Teams, BuildingNeedsARecordAndClubKits) {
    // The fill is a marker: a refused build must leave the block as it was.
    std::memset(userBlock(371), 0x11, 88);
    EXPECT_EQ(dbClubRecordCopyToUserTeam(10, 371), 0);    // national: no club-size kits
    EXPECT_EQ(dbClubRecordCopyToUserTeam(360, 371), 0);
    // Here the target is at fault for the refusal, as 370 is not a user team.
    EXPECT_EQ(dbClubRecordCopyToUserTeam(100, 370), 0);
    EXPECT_EQ(userBlock(371)[0], 0x11);
}

TEST_F(Teams, CopyingOneUserTeamOntoTheOther) {
    UserTeamRecord* a = dbUserTeamRecord(371);
    // 28704 and 28770 are ids of the first user team, one from each of its two ranges; 1234 is an
    // ordinary player.
    a->squad[0] = 28704;
    a->squad[1] = 28770;
    a->squad[2] = 1234;
    wrU32(userBlock(371) + 60, 444);
    wrU32(userBlock(371) + 64, 12);
    // The kit set starts at byte 88 of the block, so this is the design number in its first link.
    // 81 is one of the team's own designs, 5 a shared one.
    userBlock(371)[88 + 360 + 3] = 81;
    userBlock(371)[88 + 360 + 24 + 3] = 5;
    u8* blockB = userBlock(372);
    ASSERT_EQ(dbUserTeamCopy(0), 1);
    UserTeamRecord* b = dbUserTeamRecord(372);
    // The copy fills the block the target already had, so pointers to that block stay good.
    EXPECT_EQ(b->dataBlock.get(), blockB);
    // Ids owned by the first team move to the second's range, 32 further on, while the ordinary id
    // is kept. Emblem 444 likewise becomes 445, and design 81 becomes 85.
    EXPECT_EQ(b->squad[0], 28736);
    EXPECT_EQ(b->squad[1], 28802);
    EXPECT_EQ(b->squad[2], 1234);
    EXPECT_EQ(rdU32(blockB + 60), 445u);
    EXPECT_EQ(rdU32(blockB + 64), 12u);
    EXPECT_EQ(blockB[88 + 360 + 3], 85);
    EXPECT_EQ(blockB[88 + 360 + 24 + 3], 5);
    dbResetAll();
    // With the data reset there is nothing to copy, and the call returns 0.
    EXPECT_EQ(dbUserTeamCopy(1), 0);
}

// A rebuilt formation record: the team's id, its short name, the rest of its
// own record; a team without one keeps only its short name. The team's own
// record rebuilds in place.
TEST_F(Teams, AdjustedFormationRecords) {
    auto shortName = [](u16 team) {
        std::string w(3, '\0');
        const std::string n = dbTeamName(team, 1, 1);
        // A name shorter than three characters leaves zeros behind it, as the record's three-byte
        // field is expected to.
        std::copy_n(n.begin(), std::min<size_t>(3, n.size()), w.begin());
        return w;
    };
    ASSERT_NE(shortName(205)[0], '\0');
    u8* own = dbTeamFormationRecord(205);
    ASSERT_NE(own, nullptr);
    // The pattern differs from byte to byte, so a shifted copy is noticed; byte 5, for instance,
    // is 36.
    for (u32 i = 0; i < 364; ++i) own[i] = u8(i * 7 + 1);
    // 0xee marks bytes the call does not write.
    std::vector<u8> rec(364, 0xee);
    dbAdjustFormation(rec.data(), 205);
    EXPECT_EQ(rdU16(rec.data()), 205);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rec[2]), 3), shortName(205));
    for (u32 i = 5; i < 364; ++i) ASSERT_EQ(rec[i], u8(i * 7 + 1)) << i;
    std::fill(rec.begin(), rec.end(), 0xee);
    dbAdjustFormation(rec.data(), 315);
    // Team 315 has no formation record: the id becomes 0xffff and the bytes after the short name
    // are zeroed.
    EXPECT_EQ(rdU16(rec.data()), 0xffff);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rec[2]), 3), shortName(315));
    for (u32 i = 5; i < 364; ++i) ASSERT_EQ(rec[i], 0) << i;
    // Source and target are the same memory here, so the record must not be cleared before it is
    // read.
    dbAdjustFormation(own, 205);
    EXPECT_EQ(own[363], u8(363 * 7 + 1));
    dbAdjustFormation(nullptr, 205);
}

}  // namespace
