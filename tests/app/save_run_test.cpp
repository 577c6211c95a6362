// A match from the main menu leaves the database image and the profile on
// the card; the next run loads them and `qal-db profile` shows the matches;
// with the card's write-protect switch on the save fails with a message and
// the card keeps the save it had.
#include "support/roads.h"
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string capture(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int st = ::pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

const fs::path kBin = QAL_BINARY_DIR;
const fs::path kSave = "PSP/SAVEDATA/QAL2010DATA";

bool built() { return fs::exists(kBin / "qal2010_psp") && fs::is_directory(kBin / "disc"); }

std::string profileOf(const fs::path& card, int* status) {
    return capture((kBin / "qal-db").string() + " profile --ms " + card.string(), status);
}

// The friendly road in `dir` on the card folder `card`, to its end; answers the log.
std::string play(const fs::path& dir, const fs::path& card, const std::string& name, const char* extra) {
    const fs::path pad = dir / "match.pad", log = dir / (name + ".log");
    std::ofstream(pad) << roads::script("friendly");
    std::string cmd = (kBin / "qal2010_psp").string() + " --disc " + (kBin / "disc").string() + " --ms " + card.string() +
                      extra + " --no-draw --frames 9000 --pad-script " + pad.string() + " --log " + log.string();
    for (const std::string& o : sharedrun::friendlyEnd()) cmd += " '" + o + "'";
    cmd += " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return slurp(log);
}

// A match's run (the `run`th on its card) saved its match; `card` is the card after it.
void expectSaved(const std::string& log, const fs::path& card, int run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path save = card / kSave;
    int status = -1;
    const size_t end = log.find("game: full time: ");
    ASSERT_NE(end, std::string::npos) << log;
    char home[64] = {}, away[64] = {};
    int goals[2] = {-1, -1};
    ASSERT_EQ(std::sscanf(log.c_str() + end, "game: full time: %63[^0-9] %d - %d %63[^(]", home, &goals[0], &goals[1],
                          away),
              4);
    std::string awayName = away;
    while (!awayName.empty() && awayName.back() == ' ') awayName.pop_back();
    // the boot's save on the empty card is generation 1, each match's autosave the next
    const size_t saved = log.find("save: generation " + std::to_string(run + 1) + " written: database and profile (" +
                                      std::to_string(run) + " matches",
                                  end);
    EXPECT_NE(saved, std::string::npos) << log.substr(end);
    // the user sees the save run in a window, told at its end that it went through
    const size_t opened = log.find("memorycard: the save window is open", end);
    EXPECT_LT(opened, saved);
    EXPECT_LT(saved, log.find("memorycard: the save window says \"The data is saved.\"", end));
    EXPECT_NE(log.find("memorycard: the save window is closed", saved), std::string::npos);
    // the dialog had heap 7 over overlay area 3, given back after it
    EXPECT_LT(log.find("save job: heap 7 over 0x08c0b000-0x08e4d000 for the dialog", end), opened);
    EXPECT_NE(log.find("save job: heap 7 undone", saved), std::string::npos);
    if (run == 1) {
        EXPECT_NE(log.find("save: no save on the memory card; creating it"), std::string::npos);
        EXPECT_NE(log.find("save: generation 1 written: database and profile (0 matches"), std::string::npos);
    }
    if (run == 2) {
        EXPECT_NE(log.find("save: profile loaded: 1 matches"), std::string::npos);
        EXPECT_NE(log.find("database: image from the memory card"), std::string::npos);
        EXPECT_NE(log.find("save: generation 2 on the card (DATABASE.BIN, PROFILE.BIN)"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(save / "DATABASE.BIN"));
    EXPECT_TRUE(fs::exists(save / "PROFILE.BIN"));

    const std::string shown = profileOf(card, &status);
    EXPECT_EQ(status, 0) << shown;
    EXPECT_NE(shown.find("(total 0 = " + std::to_string(run) + ","), std::string::npos) << shown;
    // the newest history entry is this run's match: its score and its opponent
    const std::string newest = "  1: " + std::to_string(goals[0]) + " - " + std::to_string(goals[1]) + " ";
    const size_t at = shown.find(newest);
    ASSERT_NE(at, std::string::npos) << shown;
    const std::string line = shown.substr(at, shown.find('\n', at) - at);
    EXPECT_NE(line.find(" v "), std::string::npos);
    EXPECT_NE(line.find(awayName, line.find(" v ")), std::string::npos) << line << " / " << awayName;
    EXPECT_NE(shown.find("play time: "), std::string::npos);
    EXPECT_NE(shown.find(", hurt players "), std::string::npos) << shown;
    EXPECT_NE(shown.find(", statistic 18 "), std::string::npos) << shown;
    EXPECT_NE(log.find("; hurt players "), std::string::npos);
}

// A folder of its own with a copy of the card after the friendly's first run
// (the run other tests read too), the match's save on it.
struct AfterOneMatch {
    fs::path dir, card;
    std::string profile, database;
    AfterOneMatch() {
        char tmpl[] = "/tmp/qal-save-XXXXXX";
        dir = ::mkdtemp(tmpl);
        card = dir / "card";
    }
    ~AfterOneMatch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    bool copy() {
        const sharedrun::Run first = sharedrun::friendly(1);
        EXPECT_EQ(first.status, 0) << first.file("out.txt");
        std::error_code ec;
        fs::copy(first.card(), card, fs::copy_options::recursive, ec);
        profile = slurp(card / kSave / "PROFILE.BIN"), database = slurp(card / kSave / "DATABASE.BIN");
        return first.status == 0 && !ec && !profile.empty();
    }
};

TEST(SaveRun, AMatchFromTheMenuIsSavedAndShownNextRun) {
    if (!built()) GTEST_SKIP() << "program or sample disc not built";
    const sharedrun::Run first = sharedrun::friendly(1);
    ASSERT_EQ(first.status, 0) << first.file("out.txt");
    expectSaved(first.log(), first.card(), 1);
    AfterOneMatch c;
    ASSERT_TRUE(c.copy());
    expectSaved(play(c.dir, c.card, "run2", ""), c.card, 2);
}

// The write-protect switch: the autosave fails with a message, the old save stays.
TEST(SaveRun, AWriteProtectedCardFailsTheSaveAndKeepsTheOldOne) {
    if (!built()) GTEST_SKIP() << "program or sample disc not built";
    AfterOneMatch c;
    ASSERT_TRUE(c.copy());
    const std::string locked = play(c.dir, c.card, "locked", " --ms-locked");
    EXPECT_NE(locked.find("save: failed: the memory card is write-protected"), std::string::npos) << locked;
    EXPECT_NE(locked.find("memorycard: the save window says \"The data could not be saved.\""), std::string::npos);
    EXPECT_EQ(slurp(c.card / kSave / "PROFILE.BIN"), c.profile);
    EXPECT_EQ(slurp(c.card / kSave / "DATABASE.BIN"), c.database);
    int status = -1;
    EXPECT_NE(profileOf(c.card, &status).find("(total 0 = 1,"), std::string::npos);
}

// A folder where the save keeps an older copy: the save names it and writes
// nothing, and the card's pair stays one save; a damaged profile is then
// refused with its name and left as it was.
TEST(SaveRun, AFolderInTheOldCopysPlaceOrADamagedProfileLeavesTheSave) {
    if (!built()) GTEST_SKIP() << "program or sample disc not built";
    AfterOneMatch c;
    ASSERT_TRUE(c.copy());
    const fs::path save = c.card / kSave;
    fs::create_directories(save / "PROFILE.BIN.OLD");
    std::ofstream(save / "PROFILE.BIN.OLD" / "inside") << "x";
    const std::string blocked = play(c.dir, c.card, "blocked", "");
    EXPECT_NE(blocked.find("PROFILE.BIN.OLD could not be removed (a folder, not a file); nothing written"),
              std::string::npos)
        << blocked;
    EXPECT_NE(blocked.find("save: failed: a file on the memory card is in the way; the save on the card is unchanged"),
              std::string::npos);
    EXPECT_EQ(slurp(save / "PROFILE.BIN"), c.profile);
    EXPECT_EQ(slurp(save / "DATABASE.BIN"), c.database);
    int status = -1;
    const std::string shownBlocked = profileOf(c.card, &status);
    EXPECT_NE(shownBlocked.find("(total 0 = 1,"), std::string::npos) << shownBlocked;
    EXPECT_NE(shownBlocked.find("card: generation 2 (DATABASE.BIN, PROFILE.BIN)"), std::string::npos) << shownBlocked;
    fs::remove_all(save / "PROFILE.BIN.OLD");

    std::string damaged = c.profile;
    damaged[100] ^= 0x40;
    std::ofstream(save / "PROFILE.BIN", std::ios::binary) << damaged;
    const std::string bad = profileOf(c.card, &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(bad.find("PROFILE.BIN: damaged, short or not a saved profile"), std::string::npos) << bad;
    EXPECT_EQ(slurp(save / "PROFILE.BIN"), damaged);
}

}  // namespace
