// The options menu's help lines and the sound settings' exit-row help on the
// sample disc, in each of its languages, whichever file's block 0xc8 the
// loader keeps: the options screens' own file alone (as the main menu holds
// its files by then), or with the boot list still loaded ahead of it.
#include "menu/disc_messages.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct OptionsHelpDisc : ::testing::Test {
    void SetUp() override { rig::bootConsole(0x09000000, 0x09800000); }
    void TearDown() override {
        msgUnloadAll();
        rig::haltConsole();
    }
};

TEST_F(OptionsHelpDisc, TheOptionsScreensFileCarriesTheHelpLinesInEveryLanguage) {
    const std::filesystem::path dir = discmsg::usrDir();
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "sample disc not built";
    constexpr MsgId kHelp[] = {0x00C80019, 0x00C8001B, 0x00C8001E, 0x00C80026};
    const struct {
        int language;
        const char* sound;   // entry 2's help
    } languages[] = {{3, "Regola i volumi e l'uscita audio."},
                     {4, "Ajusta los volúmenes y la salida del sonido."},
                     {10, "Ajusta os volumes e a saída do som."},
                     {13, "Ρύθμισε την ένταση και την έξοδο του ήχου."}};
    for (const auto& [language, sound] : languages)
        for (const bool bootFirst : {false, true}) {
            const ArcEntry& e = arcEntry(language + 1, 1);
            ASSERT_TRUE(e.files && e.name) << language;
            SCOPED_TRACE(std::string(e.name) + (bootFirst ? ", boot list first" : ", the main menu's files"));
            ArchiveFile a;
            std::string why;
            ASSERT_TRUE(archiveOpen(a, (dir / e.name).string(), &why)) << why;
            msgUnloadAll();
            ASSERT_TRUE(discmsg::loadMember(a, 0x01, &why)) << why;   // the boot list
            if (!bootFirst) {
                ASSERT_TRUE(discmsg::loadMember(a, 0x11, &why)) << why;   // the menu's boot list
                msgUnload(0x30001);
                ASSERT_TRUE(discmsg::loadMember(a, 0x12, &why)) << why;   // the menu's common list
            }
            ASSERT_TRUE(discmsg::loadMember(a, 0x14, &why)) << why;   // the options screens' file (slot 20)
            for (MsgId id : kHelp) EXPECT_FALSE(discmsg::text(id).empty()) << std::hex << id;
            EXPECT_EQ(discmsg::text(0x00C8001E), sound);
            // the wireless set-up's texts of the same block stay
            EXPECT_FALSE(discmsg::text(0x00C800ED).empty());
        }
}

}  // namespace
