// The wireless set-up's dialog texts on the sample disc, read the way the
// program holds its message files: the boot list first, the menu's boot list
// sharing its blocks, the boot list gone again, then the main menu's files.
// A block id is kept once, from the first file that brings it, so a text in
// a file whose block loses to another file's is as good as missing.
#include "menu/disc_messages.h"
#include "menu/program_run.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct AdhocTextsDisc : ::testing::Test {
    void SetUp() override { rig::bootConsole(0x09000000, 0x09800000); }
    void TearDown() override {
        msgUnloadAll();
        rig::haltConsole();
    }
};

using discmsg::loadMember;
using discmsg::text;

TEST_F(AdhocTextsDisc, EveryLanguageShowsTheHostOrJoinWindowAndTheSetUpDialogs) {
    const std::filesystem::path dir = discmsg::usrDir();
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "sample disc not built";
    // The entry window, its choices on each road, the set-up's waits, the quit
    // question's answers and the error dialogs.
    const MsgId ids[] = {0x00C800ED, 0x012C01E8, 0x012C01E9, 0x012C01E6, 0x012C01E7, 0x00C80113, 0x012C01FB,
                         0x012C01FC, 0x00C80100, 0x03270097, 0x0327007F, 0x01FA0002, 0x03270085, 0x00C80103,
                         0x00C80108, 0x02790016, 0x006C0006, 0x006C0007, 0x006C001F, 0x02790020, 0x006C008D,
                         0x006C0091, 0x006C0093, 0x00C8010C, 0x00C80117, 0x00C80119, 0x02790021};
    // Each language's own words for hosting a match, and for the lost
    // communication that a wireless link and an online connection share.
    const struct { int language; const char* host; const char* lost; } languages[] = {
        {3, "Ospita una partita", "La comunicazione si è interrotta (%s)."},
        {4, "Crear partida", "Se ha interrumpido la comunicación (%s)."},
        {10, "Criar partida", "A comunicação foi interrompida (%s)."},
        {13, "Φιλοξενία αγώνα", "Η επικοινωνία διακόπηκε (%s)."}};
    for (const auto& [language, host, lost] : languages) {
        const ArcEntry& e = arcEntry(language + 1, 1);
        ASSERT_TRUE(e.files && e.name) << language;
        SCOPED_TRACE(e.name);
        ArchiveFile a;
        std::string why;
        ASSERT_TRUE(archiveOpen(a, (dir / e.name).string(), &why)) << why;
        msgUnloadAll();
        ASSERT_TRUE(loadMember(a, 0x01, &why)) << why;   // the boot list
        ASSERT_TRUE(loadMember(a, 0x11, &why)) << why;   // the menu's boot list
        msgUnload(0x30001);
        ASSERT_TRUE(loadMember(a, 0x12, &why)) << why;   // the menu's common list
        ASSERT_TRUE(loadMember(a, 0x14, &why)) << why;   // the main menu's texts
        for (MsgId id : ids) EXPECT_FALSE(text(id).empty()) << std::hex << id;
        // The two choices read apart, and the lost-link text takes its code.
        EXPECT_NE(text(0x012C01E8), text(0x012C01E9));
        EXPECT_EQ(text(0x012C01E8), host);
        EXPECT_EQ(text(0x006C008E), lost);
        // The menus' own texts of the same blocks stay.
        EXPECT_EQ(text(0x006C0029), "Back");
        EXPECT_EQ(text(0x012C0019), "Options");
    }
}

// The host-or-join window over the menu: its title and both choices show
// letters, not only the window's box colours.
TEST(AdhocTextsRun, TheHostOrJoinWindowShowsItsTexts) {
    if (!mnrun::available()) GTEST_SKIP() << "program or sample disc not built";
    std::string pad;
    for (int f = 490; f <= 580; f += 10) pad += std::to_string(f) + " down\n";   // the Wireless match row
    pad += "600 cross\n";
    mnrun::Run r;
    mnrun::run(&r, pad, 640, false, 640);
    const texw::Picture p = r.shot(640);
    ASSERT_EQ(p.w, 480);
    // Light pixels in a band of the window: the title over the dark box, each
    // choice's letters lighter than its box.
    const auto light = [&](int y0, int y1, int level) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 45; x < 430; ++x) {
                const u32 c = p.at(x, y);
                n += std::min({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) > u32(level);
            }
        return n;
    };
    EXPECT_GT(light(100, 132, 150), 40) << "title";
    EXPECT_GT(light(142, 157, 235), 20) << "first choice";
}

}  // namespace
