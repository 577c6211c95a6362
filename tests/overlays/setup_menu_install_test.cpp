// The set-up menus offer the data install: a pad script that chooses it, run
// through the whole program on the sample disc.
#include "support/roads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary, so two copies can be compared byte for byte. A file that can't
// be opened gives an empty string, so the existence check on each copy below is what tells a
// missing copy from an empty one.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SetupMenuInstall, PadScriptInstallsAndTheArchivesComeFromTheCard) {
    const fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
    // mkdtemp writes the unique name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/qal-install-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl, card = dir / "card", log = dir / "run.log", pad = dir / "install.pad";
    // The install road: down to "install data", then cross.
    std::ofstream(pad) << roads::script("install");
    // The frame count bounds the run; the program has to finish the script, the install and the
    // rebinding within it.
    const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + card.string() + " --no-draw --frames 600 --pad-script " +
                            pad.string() + " --log " + log.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string text = slurp(log);
    EXPECT_NE(text.find("select: install data chosen"), std::string::npos) << text;
    EXPECT_NE(text.find("install: complete (result 0x0)"), std::string::npos);
    EXPECT_NE(text.find("select: install ended; installed-data setting 1, 4 archives bound from the installed copies"),
              std::string::npos);
    int copies = 0;
    for (const auto& e : fs::directory_iterator(disc / "PSP_GAME/USRDIR")) {
        const std::string name = e.path().filename().string();
        if (name == "OVER.cpk" || e.path().extension() != ".cpk") continue;   // the archives only
        // Cutting three characters leaves the dot in place, so A.cpk on the disc is looked for as
        // A.DNS on the card.
        const fs::path copy = card / "PSP/SAVEDATA/QVZX73906DAT" / (name.substr(0, name.size() - 3) + "DNS");
        ASSERT_TRUE(fs::exists(copy)) << copy;
        EXPECT_EQ(slurp(copy), slurp(e.path())) << name;
        ++copies;
    }
    // Matches the four archives in the log line above, and fails the test if the loop found
    // nothing to compare.
    EXPECT_GE(copies, 4);
    fs::remove_all(dir);
}

}  // namespace
