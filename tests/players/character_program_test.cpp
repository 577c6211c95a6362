// The characters' data through the whole program on the sample disc: the
// boot installs the shared lists, a match load installs the four common
// motion files and every character's kit model, body and head, and the data
// install's lend of the volatile memory rebuilds the shared lists into the
// same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CharacterProgram : public ::testing::Test {
protected:
    fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp", disc = fs::path(QAL_BINARY_DIR) / "disc";
    fs::path dir;
    void SetUp() override {
        if (!fs::exists(exe) || !fs::is_directory(disc)) GTEST_SKIP() << "program or sample disc not built";
        char tmpl[] = "/tmp/qal-chr-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    // Without titleStart nobody presses START: the unattended boot's demonstration.
    // `until`: more options that end the run at its log lines.
    std::string run(const char* script, int frames, bool titleStart = true, const std::string& until = "") {
        const fs::path pad = dir / "run.pad", log = dir / "run.log", card = dir / "card";
        fs::remove_all(card);
        std::ofstream(pad) << (titleStart ? "446 start\n" : "") << script;   // START at the title
        const std::string cmd = exe.string() + " --disc " + disc.string() + " --ms " + card.string() + " --no-draw --frames " +
                                std::to_string(frames) + " --pad-script " + pad.string() + " --log " + log.string() +
                                until + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return slurp(log);
    }
    static std::vector<std::string> sums(const std::string& text, const char* file) {
        std::vector<std::string> out;
        const std::regex re(std::string("chr: shared file ") + file + " installed, [0-9]+ bytes, sum ([0-9a-f]{8})");
        for (std::sregex_iterator i(text.begin(), text.end(), re), e; i != e; ++i) out.push_back((*i)[1]);
        return out;
    }
};

TEST_F(CharacterProgram, AMatchLoadInstallsTheSharedListsTheMotionsAndEveryCharactersFiles) {
    const std::string text = run("485 cross\n505 cross\n", 1800);
    for (const char* f : {"0x104d9", "0x10030", "0x118a5", "0x118a6", "0x10c5e", "0x11928", "0x1192f", "0x1057a"})
        EXPECT_EQ(sums(text, f).size(), 1u) << f;
    for (const char* f : {"0x118ab", "0x118aa", "0x118a9", "0x118a8", "0x00286"})
        EXPECT_NE(text.find(std::string("chr: shared file ") + f + " installed"), std::string::npos) << f;
    const char* slots[] = {"slot 0 motion file 0x104db installed from motion 0",
                           "slot 1 motion file 0x104da installed from motion 541",
                           "slot 2 motion file 0x104d7 installed from motion 1007",
                           "slot 3 motion file 0x104d6 installed from motion 1208"};
    for (const char* s : slots) EXPECT_NE(text.find(s), std::string::npos) << s;
    // the two teams' kits, the referee's, the common body parts; keepers' and referee's body files; heads
    const char* files[] = {"kit model 0 slot", "kit model 1 slot", "kit model 257 slot 4 file 0x101cd ready",
                           "kit body parts variant 1 file 0x10578 ready", "file 0x1195b ready", "file 0x1195c ready",
                           "file 0x1195d ready", "player model 0x12b92", "player model 0x12b95"};
    for (const char* f : files) EXPECT_NE(text.find(f), std::string::npos) << f;
    const std::regex composed("chr: body slot [0-9]+ composed");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), composed), std::sregex_iterator()), 20);
    const std::regex fault("chr: .*(refused|did not arrive|failed|does not|no free slot|lost a part|no room)");
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, fault)) << m.str();
}

TEST_F(CharacterProgram, TheInstallsLendRebuildsTheSharedListsUnchanged) {
    const std::string text = run("485 down\n495 cross\n", 3000, true, " --until 'install: complete' --until 'install: done'");
    ASSERT_NE(text.find("install: complete (result 0x0)"), std::string::npos);
    // each at boot, and rebuilt when the volatile memory came back
    for (const char* f : {"0x104d9", "0x10030", "0x118a5", "0x118a6", "0x10c5e", "0x11928", "0x11935", "0x1057d"}) {
        const auto s = sums(text, f);
        ASSERT_EQ(s.size(), 2u) << f;
        EXPECT_EQ(s[0], s[1]) << f;
    }
}

}  // namespace

namespace {

// Every player's kit is composed from the sample disc's kit files once the
// models are built, and both teams' decoration sheets are drawn.
TEST_F(CharacterProgram, AMatchLoadComposesBothTeamsKits) {
    const std::string text = run("485 cross\n505 cross\n", 1900);
    const std::regex composed("kit: slot ([0-3]) composed \\(kind ([01])\\)");
    int kinds[2] = {0, 0};
    for (std::sregex_iterator i(text.begin(), text.end(), composed), e; i != e; ++i) ++kinds[std::stoi((*i)[2])];
    EXPECT_EQ(kinds[0], 2) << "side 0's keeper and outfield kits, whole from the bank";
    EXPECT_EQ(kinds[1], 2) << "side 1's, from part files";
    EXPECT_NE(text.find("kit: decoration sheets of teams"), std::string::npos);
    const std::regex fault("kit: .*(is damaged|larger than its kept part|no room|was refused|did not arrive)");
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, fault)) << m.str();
}

}  // namespace

namespace {

// A match chosen once the menu screen has opened: the menu's pictures give
// their memory back when the loading screen has gone, so the kits and the
// ball still find room.
TEST_F(CharacterProgram, AMatchChosenFromTheOpenMenuHasItsKitsAndBall) {
    const std::string text = run("600 cross\n640 cross\n", 2200);
    ASSERT_NE(text.find("menu: sample menu open"), std::string::npos) << "the menu screen was up";
    EXPECT_NE(text.find("ball: variant 0 built"), std::string::npos);
    const std::regex composed("kit: slot [0-3] composed");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), composed), std::sregex_iterator()), 4);
    const std::regex fault("kit: .*(is damaged|no room)");
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, fault)) << m.str();
}

}  // namespace

namespace {

// The unattended boot's demonstration loads its match as the menu's does:
// every character's kit model, body and head, and both teams' kits composed.
TEST_F(CharacterProgram, TheDemonstrationLoadsEveryCharacterAndComposesBothKits) {
    const std::string text = run("", 3000, false);
    ASSERT_NE(text.find("attract: the demonstration match plays"), std::string::npos) << text;
    for (const char* f : {"kit model 0 slot", "kit model 1 slot", "kit model 257 slot 4 file 0x101cd ready"})
        EXPECT_NE(text.find(f), std::string::npos) << f;
    const std::regex body("chr: body slot [0-9]+ composed");
    EXPECT_GE(std::distance(std::sregex_iterator(text.begin(), text.end(), body), std::sregex_iterator()), 20);
    for (const char* k : {"kit: slot 0 composed", "kit: slot 1 composed", "kit: slot 2 composed", "kit: slot 3 composed"})
        EXPECT_NE(text.find(k), std::string::npos) << k;
    const std::regex fault("(chr|kit): .*(refused|did not arrive|failed|no free slot|lost a part|no room|is damaged)");
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, fault)) << m.str();
}

}  // namespace
