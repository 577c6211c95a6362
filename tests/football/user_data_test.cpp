/*
 * Checks the user data record, league names and stadium names by calling the database functions
 * and looking at the image bytes behind them. The first test runs with no image installed and
 * shows the fallbacks; the others call install() before touching a record. Several write names
 * longer than their fields, or fill a field in the image, and check that the text ends in its last
 * byte and the neighbour is unharmed.
 */
#include "db_rig.h"

#include "football/user_data.h"
#include "runtime/settings.h"

#include <string>

namespace {

using namespace dbrig;

class UserData : public Rig {
protected:
    u8* user(u32 offset) { return img + kUserDataAt + offset; }
    u8* league(u32 id) { return img + kLeaguesAt + 84 * id; }
};

TEST_F(UserData, WithoutTheDatabaseTheLanguagesComeFromTheSettings) {
    EXPECT_EQ(dbUserDataSettings(), nullptr);
    EXPECT_EQ(dbUserDataStrategyKeys(0), nullptr);
    // Without a record both languages are read from setting 1.
    EXPECT_EQ(dbLanguage(), cfgGet(1));
    EXPECT_EQ(dbSystemLanguage(), cfgGet(1));
    dbSetLanguage(3);
    dbSetUserFlag817(1);
    dbSetUserName("Nobody");
    // The buffer starts non-empty, so the empty result proves that the call wrote a terminator.
    char name[46] = "x";
    dbUserNameText(name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(dbUserPlayTime(), 0u);
}

TEST_F(UserData, FieldsOfTheRecord) {
    install();
    EXPECT_EQ(dbUserDataStrategyKeys(7), user(96 + 7 * 54));
    // There are eight rows of 54 bytes; index 8 falls back to the first, as controller index 9
    // does below.
    EXPECT_EQ(dbUserDataStrategyKeys(8), user(96));
    EXPECT_EQ(dbUserDataControllerRecord(9), user(528));
    EXPECT_EQ(dbUserDataMatchOptions(), user(720));
    EXPECT_EQ(reinterpret_cast<u8*>(dbUserDataSettings()), user(776));
    dbSetLanguage(13);
    EXPECT_EQ(*user(812), 13);
    EXPECT_EQ(dbLanguage(), 13u);
    dbSetUserSwitch(1, 2);
    // A switch takes 0 or 1, so the 2 is not stored.
    EXPECT_EQ(*user(811), 0);
    dbSetUserSwitch(1, 1);
    EXPECT_EQ(dbUserSwitch(1), 1);
    dbSetUserFlag817(3);
    dbSetUserFlag817(9);
    // After 3 and then 9 the byte holds 8, the value of bit 3 alone.
    EXPECT_EQ(*user(817), 8);
    dbSetUserByte798(7);
    EXPECT_EQ(dbUserDataSettings()->byte798, 7);
    dbSetUserPlayTime(3600);
    EXPECT_EQ(rdU32(user(972)), 3600u);

    dbSetUserName("Profile Name That Runs Long");
    // The name has 16-bit characters: 15 fit, and the terminator is the sixteenth, at byte 30.
    EXPECT_EQ(rdU16(user(984 + 30)), 0);
    char name[46];
    dbUserNameText(name);
    EXPECT_STREQ(name, "Profile Name Th");
    u8 a[44] = {1, 2, 3}, b[44] = {1, 2, 3};
    putName16(a + 12, "Same");
    putName16(b + 12, "Same");
    EXPECT_EQ(dbProfileKeysEqual(a, b), 1);
    // Byte 11 is the last one before the name, so the bytes ahead of it count in the comparison
    // too.
    b[11] = 1;
    EXPECT_EQ(dbProfileKeysEqual(a, b), 0);
}

TEST_F(UserData, LeagueNamesWithAliasesAndBoundedCopies) {
    install();
    EXPECT_EQ(dbLeagueRecord(13), league(6));
    EXPECT_EQ(dbLeagueRecord(40), league(0));
    // An id out of range gets record 0 from the record lookup but no name.
    EXPECT_EQ(dbLeagueName(40), nullptr);
    std::memcpy(league(5) + 21, "Fifth League", 13);
    league(5)[83] = 1;
    EXPECT_STREQ(dbLeagueName(15), "Fifth League");
    EXPECT_EQ(dbLeagueNameEdited(15, 0), 1);
    // The default text (no message tables here) leaves the flag 0.
    EXPECT_EQ(dbSetLeagueName(5, 0, "", 0), 1);
    EXPECT_EQ(league(5)[83], 0);
    const std::string longName(100, 'L');
    EXPECT_EQ(dbSetLeagueName(2, 0, longName.c_str(), 0), 1);
    EXPECT_EQ(league(2)[83], 1);
    // The name starts at byte 21 and has 61 bytes, so 60 letters and the terminator end at byte
    // 81.
    EXPECT_EQ(league(2)[21 + 60], 0);
    EXPECT_EQ(league(2)[82], 0);   // nothing written past the field
    EXPECT_EQ(std::strlen(dbLeagueName(2)), 60u);
    EXPECT_EQ(dbSetLeagueName(37, 0, "x", 0), 0);
    dbSetLeagueNameEdited(40, 0, 1);
    // The write is dropped rather than sent to record 0, although the record lookup answers 40
    // with that record.
    EXPECT_EQ(league(0)[83], 0);
}

// Names that fill their fields in an image are cut at the field; each stadium
// name is its own text, not one shared buffer.
TEST_F(UserData, StoredNamesEndInsideTheirFields) {
    install();
    std::memset(img + kStadiumsAt, 'S', 61);
    std::memcpy(img + kStadiumsAt + 61, "Home", 5);
    std::memset(league(5) + 21, 'L', 63);   // over the flag byte's neighbour too
    // The fill above runs from byte 21 through 83, so the flag has to be set after it.
    league(5)[83] = 1;
    std::memcpy(league(6) + 21, "Sixth", 6);
    league(6)[83] = 1;
    dbInstallDatabaseFile(img);
    // Both pointers are held before either is read, which would show a shared buffer.
    const char* first = dbNameSlotText(0);
    const char* second = dbNameSlotText(1);
    EXPECT_EQ(std::string(first), std::string(60, 'S'));
    EXPECT_STREQ(second, "Home");
    EXPECT_EQ(std::string(dbLeagueName(15)), std::string(60, 'L'));
    EXPECT_STREQ(dbLeagueName(13), "Sixth");
}

TEST_F(UserData, StadiumNames) {
    install();
    EXPECT_EQ(dbSetNameSlotText(3, "Gull Point"), 1);
    EXPECT_STREQ(dbNameSlotText(3), "Gull Point");
    EXPECT_EQ(dbSetNameSlotText(24, "x"), 0);
    EXPECT_EQ(dbSetNameSlotText(3, nullptr), 0);
    EXPECT_EQ(dbNameSlotText(24), nullptr);
    const std::string longName(80, 'S');
    dbSetNameSlotText(22, longName.c_str());
    EXPECT_EQ(img[kStadiumsAt + 23 * 61], 0);   // stadium 23 untouched
    EXPECT_EQ(std::strlen(dbNameSlotText(22)), 60u);
    dbSetNameSlotText(23, "Edited");
    EXPECT_STRNE(dbNameSlotTextOrDefault(23), "Edited");
    dbSetNameSlotFlag(4, 1);
    // One flag byte per stadium follows the 24 names of 61 bytes: stadium 4's is 1468 bytes in.
    EXPECT_EQ(img[kStadiumsAt + 24 * 61 + 4], 1);
    EXPECT_EQ(dbNameSlotDefaultText(0), nullptr);   // no language defaults
}

}  // namespace
