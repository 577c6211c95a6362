// qal-db on the sample disc and on a disc whose database is damaged.
#include "archive_writer.h"
#include "database_writer.h"
#include "packed_writer.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun qalDb(const std::string& args) {
    const std::string cmd = std::string(QAL_BINARY_DIR) + "/qal-db " + args + " 2>&1";
    ToolRun r{-1, ""};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(QalDb, ShowsASampleClubWithItsSquad) {
    const ToolRun r = qalDb("dump --team 68");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("team 68: Harbour Rovers (HAR)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("squad (22 of 32 slots)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("kit 0:"), std::string::npos) << r.out;
    // its formations as the sample disc gives them: the tables and the formation record agree
    EXPECT_NE(r.out.find("formation 0: 4-4-2, codes 0 7 1 9 8 12 19 23 22 40 36, places (2,52) (9,63)"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("formation record: 4-4-2, codes 0 7 1 9 8 12 19 23 22 40 36"), std::string::npos);
    EXPECT_NE(r.out.find("role slots: 9 10 7 3 10, extra role slot 6"), std::string::npos);
    EXPECT_NE(r.out.find("key players: 110 "), std::string::npos);
    EXPECT_NE(r.out.find("(role 1, share 60, squad slot 9)"), std::string::npos);
    const ToolRun away = qalDb("dump --team 69");
    EXPECT_NE(away.out.find("formation 1: 3-5-2"), std::string::npos) << away.out;
    EXPECT_NE(away.out.find("4000 - (role 1, share 40, not in the squad)"), std::string::npos) << away.out;
    const ToolRun teams = qalDb("dump --teams");
    EXPECT_EQ(teams.status, 0);
    EXPECT_NE(teams.out.find("Norrmark"), std::string::npos);
    // Every club of the team grid, 67-201, has a squad: the four sample sides
    // 22 players, the others 18.
    std::set<unsigned> clubs;
    std::istringstream rows(teams.out);
    for (std::string line; std::getline(rows, line);) {
        unsigned id = 0, cat = 0;
        if (std::sscanf(line.c_str(), "%u %u", &id, &cat) != 2 || id < 67 || id > 201) continue;
        const unsigned players = unsigned(std::stoul(line.substr(line.find_last_of(' ') + 1)));
        EXPECT_EQ(players, id >= 68 && id <= 71 ? 22u : 18u) << line;
        clubs.insert(id);
    }
    EXPECT_EQ(clubs.size(), 135u) << teams.out;
    // Squads of players of their own: no id in two of them.
    std::set<unsigned> ids;
    for (const char* team : {"67", "68", "72", "87", "88", "150", "201"}) {
        const ToolRun t = qalDb(std::string("dump --team ") + team);
        std::istringstream squad(t.out.substr(t.out.find("squad (")));
        std::string line;
        std::getline(squad, line);
        std::getline(squad, line);   // the column heads
        unsigned slot, no, id, n = 0;
        while (std::getline(squad, line) && std::sscanf(line.c_str(), "%u %u %u", &slot, &no, &id) == 3) {
            EXPECT_TRUE(ids.insert(id).second) << "player " << id << " again in team " << team;
            ++n;
        }
        EXPECT_GE(n, 18u) << team;
    }
    // Norrmark's players are named by the alias file.
    const ToolRun nat = qalDb("dump --team 2");
    EXPECT_NE(nat.out.find("squad (23 of 23 slots)"), std::string::npos) << nat.out;
}

TEST(QalDb, BadArgumentsAndDamagedDiscs) {
    const struct { const char* args; int status; const char* says; } cases[] = {
        {"", 2, "usage"}, {"dump --team 400", 1, "not a team id"}, {"dump --team", 1, "needs a team id"},
        {"dump --bogus", 2, "usage"}, {"dump --disc /nonexistent-disc", 1, "cannot open"}, {"--help", 0, "usage"}};
    for (auto c : cases) {
        const ToolRun r = qalDb(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

// A disc of the sample overlays and the given database image.
void writeDisc(const rig::ScratchDir& dir, const std::vector<u8>& bytes) {
    namespace fs = std::filesystem;
    const fs::path usr = fs::path(dir.str()) / "PSP_GAME/USRDIR";
    fs::create_directories(usr);
    fs::copy_file(fs::path(QAL_BINARY_DIR) / "disc/PSP_GAME/USRDIR/OVER.cpk", usr / "OVER.cpk");
    CpkOptions opt;
    opt.align = 2048;
    dir.write("PSP_GAME/USRDIR/0TEXT.cpk", cpkBuild({{0xD100, "", "database.bin", packw::packZlib(bytes), true, ""}}, opt));
    dir.write("PSP_GAME/USRDIR/0SOUND.cpk", cpkBuild({{0, "", "readme.bin", packw::packStored(bytes.data(), 16), false, ""}}, opt));
}

// A disc whose database image is one byte short: refused with a message.
TEST(QalDb, ATruncatedImageIsReported) {
    rig::ScratchDir dir{"qaldb"};
    ASSERT_TRUE(dir.ok());
    dbw::Image img;
    std::vector<u8> bytes = img.bytes();
    bytes.pop_back();
    writeDisc(dir, bytes);
    const ToolRun r = qalDb("dump --disc " + dir.str());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("1095431 bytes, want 1095432"), std::string::npos) << r.out;
}

// An edited club whose name fills its 49-byte field shows 48 bytes of it, not
// the next club's record.
TEST(QalDb, AnUnterminatedClubNameIsCutAtItsField) {
    rig::ScratchDir dir{"qaldb"};
    ASSERT_TRUE(dir.ok());
    dbw::Image img;
    u8* club = img.at(745128 + 88 * (100 - 67));
    std::memset(club, 'Q', 49);
    std::memcpy(club + 49, "QQQ", 4);
    club[56] = 1;
    std::memcpy(club + 88, "Next Club", 10);
    writeDisc(dir, img.bytes());
    const ToolRun r = qalDb("dump --disc " + dir.str() + " --team 100");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("team 100: " + std::string(48, 'Q') + " (QQQ)"), std::string::npos) << r.out;
}

}  // namespace

namespace {
// White against white: the away club changes to its second kit; two clubs in
// different colours both keep their first kits.
TEST(QalDb, KitsOfAClashingPairAndOfAFreeOne) {
    const ToolRun clash = qalDb("kits 68 72");
    EXPECT_EQ(clash.status, 0) << clash.out;
    EXPECT_NE(clash.out.find("side 0: team 68 Harbour Rovers: kit byte 0 (outfield kit 1"), std::string::npos) << clash.out;
    EXPECT_NE(clash.out.find("side 1: team 72 Team 072 f: kit byte 7 (outfield kit 3"), std::string::npos) << clash.out;
    EXPECT_NE(clash.out.find("officials' kit"), std::string::npos) << clash.out;
    const ToolRun free = qalDb("kits 68 69");
    EXPECT_NE(free.out.find("side 1: team 69 Kestrel Town: kit byte 0 (outfield kit 1"), std::string::npos) << free.out;
    EXPECT_NE(qalDb("kits 68").status, 0);
    EXPECT_NE(qalDb("kits 68 400").status, 0);
}
}  // namespace
