// The sample disc's football database installed as the boot data set does,
// with the data language's overlay: its clubs' names as the program shows them.
#include "archive_reader.h"
#include "football/db_rig.h"
#include "football/teams.h"
#include "runtime/packed_file.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::filesystem::path usrDir() { return std::filesystem::path(QAL_BINARY_DIR) / "disc" / "PSP_GAME" / "USRDIR"; }

struct SampleDatabase : dbrig::Rig {
    // The image from the text archive, expanded and installed; false when the
    // disc is not built.
    bool installDisc() {
        ArchiveFile a;
        std::string why;
        if (!archiveOpen(a, (usrDir() / "0TEXT.cpk").string(), &why)) return false;
        std::vector<u8> packed;
        EXPECT_TRUE(archiveMemberById(a, 0xD100, packed, &why)) << why;
        auto* h = reinterpret_cast<const PackedHeader*>(packed.data());
        EXPECT_TRUE(packed.size() >= kPackedHeaderSize && packCheck(h, u32(packed.size())));
        EXPECT_EQ(packOutputSize(h), kDbFileSize);
        if (::testing::Test::HasFailure()) return false;
        img = static_cast<u8*>(memCalloc(1, 1, kDbFileSize));
        EXPECT_GE(packExpandInto(h, u32(packed.size()), img, kDbFileSize), 0);
        dbInstallDatabaseFile(img);
        dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_A);
        dbSetSlot(static_cast<u8*>(memCalloc(1, 1, kUserTeamBlockSize)), DB_SLOT_USER_TEAM_B);
        languageOverlay(dbLangOverlayOf(dbLanguage()));
        return !::testing::Test::HasFailure();
    }
};

// An unedited club's record holds the names the language shows for it, so a
// user team built from the club (it copies the record) is named as the club.
TEST_F(SampleDatabase, UserTeamsBuiltFromClubsTakeTheClubsShownNames) {
    if (!std::filesystem::is_directory(usrDir())) GTEST_SKIP() << "sample disc not built";
    ASSERT_TRUE(installDisc());
    for (u32 t = 67; t <= 201; ++t) {
        const u8* r = clubRecord(t);
        ASSERT_EQ(r[56], 0) << t;   // no club comes edited
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r)), dbTeamName(t, 0, 0)) << t;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 49)), dbTeamName(t, 1, 0)) << t;
    }
    const struct { u32 club, user; } cases[] = {{67, 371}, {68, 372}, {201, 371}};
    for (const auto& c : cases) {
        const std::string name = dbTeamName(c.club, 0, 0), shortName = dbTeamName(c.club, 1, 0);
        ASSERT_EQ(dbClubRecordCopyToUserTeam(c.club, c.user), 1) << c.club;
        EXPECT_EQ(dbTeamName(c.user, 0, 0), name) << c.club;
        EXPECT_EQ(dbTeamName(c.user, 1, 0), shortName) << c.club;
    }
    EXPECT_STREQ(dbTeamName(371, 0, 0), "Team 201 f");
    EXPECT_STREQ(dbTeamName(372, 0, 0), "Harbour Rovers");
}

}  // namespace
