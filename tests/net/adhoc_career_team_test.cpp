// The career league team of the wireless team select: its card file, the
// install of both sides' teams as 371/372, the refusal of a bad block, and
// the co-op pick that the side's leader makes for its watchers.
#include "football/db_rig.h"
#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "net/adhoc_unit_rig.h"
#include "football/database.h"
#include "console/utility_savedata.h"
#include "football/save_files.h"
#include "football/teams.h"
#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_screens.h"
#include "net/adhoc_setup.h"
#include "net/adhoc_stages.h"
#include "overlays/select1/select1_net.h"
#include "overlays/select1/select1_setup_view.h"
#include "runtime/game_work.h"
#include "runtime/pad.h"
#include "overlays/netlib/netlib_setup_view.h"
#include "players/special_match.h"
#include "runtime/heap.h"
#include "screens/setup/side_select.h"
#include "screens/setup/setup_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr u32 kRecord = 4504, kData = 8356;

// A career league team file laid out by hand: the record's pointer word (0-3),
// its formation with the squad order bytes at 10-41, the base team at 368,
// the 32 players from 372, source players at 4340, squad ids at 4404; then
// the player data block.
std::vector<u8> leagueTeamFile(u16 team, u16 squadBase) {
    std::vector<u8> f(kRecord + kData, 0);
    auto put16 = [&](u32 at, u16 v) { std::memcpy(f.data() + at, &v, 2); };
    f[0] = 0x12, f[3] = 0x09;   // a pointer of the console that wrote it
    for (int k = 0; k < 32; ++k) f[10 + k] = k < 20 ? u8(k) : 0xFF;
    put16(368, team);
    for (int i = 0; i < 20; ++i) {
        f[372 + 124 * i] = u8(i + 1);   // a mark in each player record
        put16(4340 + 2 * i, u16(200 + i));
        put16(4404 + 2 * i, u16(squadBase + i));
    }
    for (u32 i = 0; i < kData; ++i) f[kRecord + i] = u8(i * 7);
    return f;
}

bool logged(const std::string& part) {
    for (const std::string& l : logCaptured())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

struct CareerTeam : ::testing::Test {
    fs::path top;
    void SetUp() override {
        mem::init();
        mem::reset();
        char tmpl[] = "/tmp/qal_career_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        top = tmpl;
        io::reset();
        io::setRoot("ms0:", top.string());
        adhocUnitUserTeams();
        adhoc_team_select_reset();
        am_info_clear();
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        adhoc_team_select_reset();
        dbResetAll();
        memShutdown();
        io::reset();
        std::error_code ec;
        fs::remove_all(top, ec);
    }
    void card(const std::vector<u8>& bytes) {
        fs::create_directories(top / "PSP/SAVEDATA/QAL2010DATA");
        std::ofstream(top / "PSP/SAVEDATA/QAL2010DATA/LEAGUETEAM.BIN", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

TEST_F(CareerTeam, TheCardFileLoadsInto371OnlyWhenWholeAndSound) {
    UserTeamRecord* t = dbUserTeamRecord(371);
    u8* block = t->dataBlock.get();
    ASSERT_NE(block, nullptr);
    EXPECT_LT(savLoadLeagueTeam(), 0);   // no file
    EXPECT_TRUE(logged("no career league team"));

    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    std::vector<Case> bad = {{"short", leagueTeamFile(80, 0x7020)},
                             {"long", leagueTeamFile(80, 0x7020)},
                             {"no team", leagueTeamFile(0, 0x7020)},
                             {"a user team", leagueTeamFile(371, 0x7020)},
                             {"squad ids of no user team", leagueTeamFile(80, 0x7000)},
                             {"squad byte above 31", leagueTeamFile(80, 0x7020)},
                             {"unknown source player", leagueTeamFile(80, 0x7020)}};
    bad[0].bytes.pop_back();
    bad[1].bytes.push_back(0);
    bad[5].bytes[10 + 3] = 32;
    bad[6].bytes[4340 + 2 * 4] = 0xFF, bad[6].bytes[4340 + 2 * 4 + 1] = 0xFF;
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        card(c.bytes);
        EXPECT_EQ(savLoadLeagueTeam(), SAVEDLG_ERR_DAMAGED);
        EXPECT_EQ(t->baseTeam, 0);   // the team is left as it was
        EXPECT_EQ(t->dataBlock.get(), block);
        EXPECT_EQ(block[1], 0);
    }

    card(leagueTeamFile(80, 0x7020));
    ASSERT_EQ(savLoadLeagueTeam(), SAVEDLG_OK);
    EXPECT_EQ(t->baseTeam, 80);
    EXPECT_EQ(t->dataBlock.get(), block);   // never the file's pointer
    EXPECT_EQ(t->players[19][0], 20);
    EXPECT_EQ(t->squad[19], 0x7020 + 19);
    EXPECT_EQ(block[1], 7);
    EXPECT_EQ(block[kData - 1], u8((kData - 1) * 7));
    EXPECT_TRUE(logged("save: career league team loaded: team 80"));
}

// Both sides' career teams become 371 (left) and 372 (right), their players
// renumbered to the side's network squad ids and their data blocks this
// console's.
TEST_F(CareerTeam, InstallPutsEachSidesTeamInItsUserTeamSlot) {
    const std::vector<u8> left = leagueTeamFile(80, 0x7020), right = leagueTeamFile(90, 0x7040);
    u8* blocks = adhoc_career_blocks();
    std::memcpy(blocks, left.data(), kRecord);
    std::memcpy(blocks + kRecord, right.data(), kRecord);
    std::memcpy(blocks + 2 * kRecord, left.data() + kRecord, kData);
    std::memcpy(blocks + 2 * kRecord + kData, right.data() + kRecord, kData);
    blocks[2 * kRecord + kData] = 0xAB;   // the right side's data
    const u32 ownEmblem = 444;            // a team loaded as 371 names 371's emblem
    std::memcpy(blocks + 2 * kRecord + kData + offsetof(ClubTeamRecord, emblemClub), &ownEmblem, 4);
    std::memcpy(blocks + 2 * kRecord + offsetof(ClubTeamRecord, emblemClub), &ownEmblem, 4);
    MatchSetup* s = mstSetup();
    s->teamId[0] = s->teamId[1] = 363;
    u8* blockA = dbUserTeamDataBlock(371);
    u8* blockB = dbUserTeamDataBlock(372);
    adhoc_career_use_set(1, 1);
    adhoc_team_select_install();
    EXPECT_EQ(s->teamId[0], 371);
    EXPECT_EQ(s->teamId[1], 372);
    const UserTeamRecord* a = dbUserTeamRecord(371);
    const UserTeamRecord* b = dbUserTeamRecord(372);
    EXPECT_EQ(a->baseTeam, 80);
    EXPECT_EQ(b->baseTeam, 90);
    EXPECT_EQ(a->dataBlock.get(), blockA);
    EXPECT_EQ(b->dataBlock.get(), blockB);
    EXPECT_EQ(blockB[0], 0xAB);
    u32 emblem = 0;
    std::memcpy(&emblem, blockB + offsetof(ClubTeamRecord, emblemClub), 4);
    EXPECT_EQ(emblem, 445u);   // 372's own
    std::memcpy(&emblem, blockA + offsetof(ClubTeamRecord, emblemClub), 4);
    EXPECT_EQ(emblem, 444u);
    EXPECT_EQ(a->squad[5], 0x7060 + 5);
    EXPECT_EQ(b->squad[5], 0x7080 + 5);
    EXPECT_EQ(b->squad[20], 0);   // an empty entry stays empty
    EXPECT_EQ(b->sourcePlayers[5], 205);
    EXPECT_TRUE(logged("adhoc: career team of side 1 installed as 372"));
    EXPECT_EQ(nloCareerTeam(0), 1u);   // the library is told per side
    EXPECT_EQ(nloCareerTeam(1), 1u);

    // A side without a career team keeps its club.
    adhoc_team_select_reset();
    s->teamId[0] = 67, s->teamId[1] = 363;
    std::memcpy(adhoc_career_blocks() + kRecord, right.data(), kRecord);
    if (am_own_side_left()) adhoc_career_use_set(0, 1);   // side 1 is the other's
    else adhoc_career_use_set(1, 0);
    adhoc_team_select_install();
    EXPECT_EQ(s->teamId[0], 67);
    EXPECT_EQ(s->teamId[1], 372);
    EXPECT_EQ(nloCareerTeam(0), 0u);
    EXPECT_EQ(nloCareerTeam(1), 1u);
}

TEST_F(CareerTeam, AReceivedBlockIsTakenOnlyWhenSound) {
    const int o = am_own_side_left();   // the other side's slot
    const u32 at = kRecord * u32(o), dataAt = 2 * kRecord + kData * u32(o);
    std::vector<u8> rx(kCareerTeamBlocks, 0);
    const std::vector<u8> good = leagueTeamFile(90, 0x7040);
    std::memcpy(rx.data() + at, good.data(), kRecord);
    std::memcpy(rx.data() + dataAt, good.data() + kRecord, kData);
    adhoc_career_use_set(0, 1);
    EXPECT_EQ(adhoc_career_take(rx.data()), 1);
    EXPECT_EQ(std::memcmp(adhoc_career_blocks() + at, good.data(), kRecord), 0);
    EXPECT_EQ(std::memcmp(adhoc_career_blocks() + dataAt, good.data() + kRecord, kData), 0);
    EXPECT_TRUE(logged("received (team 90)"));

    rx[at + 10 + 2] = 40;   // a squad order byte past the 32 players
    std::memset(adhoc_career_blocks(), 0, kCareerTeamBlocks);
    mstSetup()->teamId[o] = 363;
    EXPECT_EQ(adhoc_career_take(rx.data()), 0);
    EXPECT_EQ(adhoc_dy_opp_use(), 0u);
    const u16 random = mstSetup()->teamId[o];
    EXPECT_GE(random, 67);
    EXPECT_LE(random, 201);
    EXPECT_EQ(adhoc_career_blocks()[at + 368], 0);   // nothing taken
    EXPECT_TRUE(logged("refused: squad order byte above 31"));
}

// A console refuses a peer's career team by the checks the peer's card
// load made: what one console loads, every other takes, so only a peer that
// sends what no card gives is refused.
TEST_F(CareerTeam, TheWireRefusesWhatTheCardRefusesAndNothingElse) {
    struct Case {
        const char* what;
        bool sound;
        u16 team, squadBase;
        u32 at;   // a byte changed, or 0
        u8 value;
    };
    const Case cases[] = {{"sound", true, 80, 0x7020, 0, 0},
                          {"the right side's squad ids", true, 90, 0x7080, 0, 0},
                          {"no team", false, 0, 0x7020, 0, 0},
                          {"team 350", false, 350, 0x7020, 0, 0},
                          {"squad ids of no user team", false, 80, 0x7000, 0, 0},
                          {"squad byte above 31", false, 80, 0x7020, 10 + 3, 32},
                          {"unknown source player", false, 80, 0x7020, 4340 + 2 * 4 + 1, 0xFF}};
    const int o = am_own_side_left();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<u8> file = leagueTeamFile(c.team, c.squadBase);
        if (c.at) file[c.at] = c.value;
        card(file);
        const bool loads = savLoadLeagueTeam() == SAVEDLG_OK;
        std::vector<u8> rx(kCareerTeamBlocks, 0);
        std::memcpy(rx.data() + kRecord * u32(o), file.data(), kRecord);
        std::memcpy(rx.data() + 2 * kRecord + kData * u32(o), file.data() + kRecord, kData);
        adhoc_team_select_reset();
        adhoc_career_use_set(0, 1);
        EXPECT_EQ(loads, c.sound);
        EXPECT_EQ(adhoc_career_take(rx.data()) == 1, loads);
    }
}

// The special match kinds draw their fallback teams from their own ranges.
TEST_F(CareerTeam, SpecialMatchKindsDrawTheirFallbacksFromTheirRanges) {
    struct Kind {
        u8 a, b;
        u16 lo, hi;
    };
    for (const Kind k : {Kind{0, 0, 67, 201}, Kind{5, 0, 331, 349}, Kind{0, 3, 242, 279}, Kind{1, 1, 67, 201}}) {
        SCOPED_TRACE(int(k.a) * 10 + k.b);
        mmsSetSpecialFlagA(k.a);
        mmsSetSpecialFlagB(k.b);
        u16 lo = 0xFFFF, hi = 0;
        for (int i = 0; i < 400; ++i) {
            const u16 t = adhoc_random_team();
            lo = std::min(lo, t), hi = std::max(hi, t);
        }
        EXPECT_EQ(lo, k.lo);
        EXPECT_EQ(hi, k.hi);
    }
    mmsSetSpecialFlagA(0);
    mmsSetSpecialFlagB(0);
}

// A database with the language data's teams, so that clubs of the special
// ranges can be built into 371 and 372.
struct CareerExit : dbrig::Rig {
    void SetUp() override {
        Rig::SetUp();
        install();
        languageOverlay(3);
        logCapture(true);
    }
};

TEST_F(CareerExit, TeamsOfTheSpecialRangesPlayAsUserTeams) {
    struct Exit {
        u16 in[2], out[2];
    };
    const Exit cases[] = {{{331, 279}, {371, 372}}, {{242, 349}, {371, 372}}, {{330, 241}, {330, 241}},
                          {{350, 280}, {350, 280}}, {{67, 363}, {67, 363}}};
    for (const Exit& c : cases) {
        SCOPED_TRACE(c.in[0]);
        mstSetup()->teamId[0] = c.in[0], mstSetup()->teamId[1] = c.in[1];
        adhoc_team_select_user_teams();
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(mstSetup()->teamId[side], c.out[side]);
            if (c.out[side] != c.in[side]) {
                EXPECT_EQ(dbUserTeamRecord(c.out[side])->baseTeam, c.in[side]);
            }
        }
    }
}

// A career block refused anywhere makes every console play the refused
// side's fallback: the host's own refusal or a client's report goes into the
// host's verdict, which each console plays.
struct CareerVerdict : CareerTeam {
    std::vector<u8> sent() const { return {am_info.buffer, am_info.buffer + 16}; }
    static std::vector<u8> message(s32 sender, u16 side0, u16 side1) {
        std::vector<u8> m(16, 0);
        const u32 type = AMDT_CAREER, size = 16;
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &size, 4);
        std::memcpy(m.data() + 8, &sender, 4);
        std::memcpy(m.data() + 12, &side0, 2);
        std::memcpy(m.data() + 14, &side1, 2);
        return m;
    }
    static u16 team(const std::vector<u8>& m, int side) { return u16(m[12 + 2 * side] | m[13 + 2 * side] << 8); }
    // This console as the host (left) or as the first client (right).
    static void as(bool host, u32 own, u32 opp) {
        adhoc_team_select_reset();
        am_role = host ? 1 : 2;
        am_child_index = 0;
        adhoc_career_use_set(own, opp);
        adhoc_career_begin();
    }
    static std::vector<u8> badBlocks() {
        std::vector<u8> rx(kCareerTeamBlocks, 0);   // no team in either record
        return rx;
    }
    void SetUp() override {
        CareerTeam::SetUp();
        cselSetSide(0, -1);
        cselSetSide(1, 1);
    }
};

TEST_F(CareerVerdict, ARefusalOnEitherConsoleIsPlayedOnBoth) {
    for (const bool hostRefuses : {true, false}) {
        SCOPED_TRACE(hostRefuses ? "the host refuses the client's team" : "the client refuses the host's team");
        const int side = hostRefuses ? 1 : 0;   // the refused team's side
        mstSetup()->teamId[0] = mstSetup()->teamId[1] = 363;
        // The refusing console: the other side's career block is bad.
        as(hostRefuses, 0, 1);
        EXPECT_EQ(adhoc_career_take(badBlocks().data()), 0);
        const u16 fallback = mstSetup()->teamId[side];
        ASSERT_GE(fallback, 67);
        ASSERT_LE(fallback, 201);
        std::vector<u8> verdict;
        if (hostRefuses) {
            adhoc_career_decide();
            verdict = sent();
        } else {
            adhoc_career_report();
            const std::vector<u8> report = sent();
            EXPECT_EQ(team(report, side), fallback);
            EXPECT_EQ(team(report, 1 - side), 0xFFFF);
            // The host, which sent its own career team, takes the report.
            mstSetup()->teamId[side] = 363;
            as(true, 1, 0);
            adhoc_career_data(report.data(), 16);
            EXPECT_EQ(adhoc_career_reports_in(), 1);
            adhoc_career_decide();
            verdict = sent();
            EXPECT_EQ(mstSetup()->teamId[side], fallback);
            EXPECT_EQ(adhoc_dy_my_use(), 0u);
        }
        EXPECT_EQ(team(verdict, side), fallback);
        EXPECT_EQ(team(verdict, 1 - side), 0xFFFF);
        // The client that loaded the refused team plays the fallback too.
        if (hostRefuses) {
            mstSetup()->teamId[side] = 363;
            as(false, 1, 0);
            adhoc_career_data(verdict.data(), 16);
            EXPECT_EQ(mstSetup()->teamId[side], fallback);
            EXPECT_EQ(adhoc_dy_my_use(), 0u);
        }
        EXPECT_TRUE(logged("adhoc: career team of side " + std::to_string(side) + " refused; every console plays team " +
                           std::to_string(fallback)));
        EXPECT_EQ(mstSetup()->teamId[1 - side], 363);   // the other side keeps its team
        logClearCaptured();
    }
}

TEST_F(CareerVerdict, TheLowestRefusingMemberNamesTheFallbackAndBadWordsAreDropped) {
    as(true, 0, 1);
    for (const auto& m : {message(3, 100, 0xFFFF), message(2, 90, 0xFFFF), message(3, 0xFFFF, 120)}) adhoc_career_data(m.data(), 16);
    // Dropped: a team no fallback can be, a member outside 1-7, a short one.
    for (const auto& m : {message(1, 202, 0xFFFF), message(1, 363, 0xFFFF), message(0, 70, 0xFFFF), message(8, 70, 0xFFFF)})
        adhoc_career_data(m.data(), 16);
    adhoc_career_data(message(1, 71, 0xFFFF).data(), 15);
    adhoc_career_decide();
    EXPECT_EQ(team(sent(), 0), 90);
    EXPECT_EQ(team(sent(), 1), 120);
    EXPECT_EQ(mstSetup()->teamId[0], 90);
    EXPECT_TRUE(logged("career verdict dropped: team 202"));
    EXPECT_TRUE(logged("career verdict dropped: member 8"));

    // A client plays only the host's verdict, once, and only while the
    // transfer is open.
    mstSetup()->teamId[0] = mstSetup()->teamId[1] = 363;
    as(false, 0, 1);
    adhoc_career_data(message(2, 80, 0xFFFF).data(), 16);
    EXPECT_EQ(mstSetup()->teamId[0], 363);
    adhoc_career_data(message(-1, 0xFFFF, 0xFFFF).data(), 16);
    adhoc_career_data(message(-1, 81, 0xFFFF).data(), 16);
    EXPECT_EQ(mstSetup()->teamId[0], 363);
    EXPECT_EQ(adhoc_dy_opp_use(), 1u);
    adhoc_team_select_reset();
    adhoc_career_data(message(-1, 81, 0xFFFF).data(), 16);
    EXPECT_EQ(mstSetup()->teamId[0], 363);
}


// Every member on one side: the host leads it and picks both sides' teams,
// the guests watch its TEAMSELECT messages. One console plays the leader,
// then the same console replays the leader's messages as a watcher.
struct CoopTeamSelect : ::testing::Test {
    std::vector<std::vector<u8>> sent;   // the leader's messages, in order
    void SetUp() override {
        adhocUnitBoot();
        gwbSetGameMode(0);
        mod_adhoc_reset_for_test();
        mod_adhoc_reset_members();
        a4p_groupinfo_get()[0] = 1;   // one guest, not joined: sends complete at once
        cselSetSide(0, -1);
        cselSetSide(1, -1);
        press(0);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        press(0);
        adhoc_team_select_term();
        adhoc_team_select_reset();
        std::memset(a4p_groupinfo_get(), 0, kGroupInfoSize);
        for (int n = 0; n < 4; ++n) cselSetSide(n, 0);
        mod_adhoc_reset_for_test();
        adhocMatchingShutdown();
        netadhoc::reset();
        kernel::halt();
    }
    static void press(u32 buttons) { const_cast<PadState*>(padGetState(0))->pressed = buttons; }
    // One frame of the team select with `buttons` pressed; the leader's new
    // messages are kept.
    int frame(u32 buttons = 0) {
        press(buttons);
        const int r = adhoc_team_select();
        press(0);
        u32 type;
        std::memcpy(&type, am_info.buffer, 4);
        if (am_role == 1 && type == AMDT_TEAMSELECT) {
            std::vector<u8> m(am_info.buffer, am_info.buffer + 96);
            if (sent.empty() || sent.back() != m) sent.push_back(m);
        }
        return r;
    }
    // Through the opening barrier, the peers' syncs in.
    void open() {
        frame();
        am_info.sync = 1;
        for (int i = 0; i < 4; ++i) frame();
    }
    int untilDone() {
        for (int i = 0; i < 20; ++i)
            if (const int r = frame()) return r;
        return 0;
    }
    void asWatcher() {
        adhoc_team_select_term();
        am_info_clear();
        am_role = 2;
        am_child_index = 0;
        mod_adhoc_reset_for_test();
        logClearCaptured();
    }
    static std::string teamsLine() {
        std::string line;
        for (const std::string& l : logCaptured())
            if (l.rfind("adhoc: teams ", 0) == 0) line = l;
        return line;
    }
    static u32 viewOf(const std::vector<u8>& m) { return u32(m[84]); }
};

// The leader's minute runs out: the side's own team is the cursor's, the
// other side's the cursor's once the pick has moved there and else a random
// club; the watcher, whose own minute is up too, plays the leader's teams.
TEST_F(CoopTeamSelect, ATimeOutTakesTheLeadersCursorsOnEveryConsole) {
    struct Case {
        const char* what;
        std::vector<u32> presses;   // before the minute is up
        u16 own;                    // the side's team, 0 for a random club
        u16 other;                  // the other side's, 0 for a random club
    };
    const Case cases[] = {
        {"on the own side's grid", {PAD_RIGHT}, 68, 0},
        {"on the other side's grid", {PAD_RIGHT, PAD_CROSS, PAD_DOWN, PAD_RIGHT}, 68, 73},
        {"on the career cell", {PAD_UP}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        am_role = 1;
        logClearCaptured();
        open();
        for (u32 b : c.presses) frame(b);
        sceKernelDelayThread(60000 * 1000);
        ASSERT_EQ(untilDone(), 2);
        const std::string hostTeams = teamsLine();
        const u16 own = mstSetup()->teamId[0], other = mstSetup()->teamId[1];
        if (c.own) {
            EXPECT_EQ(own, c.own);
        }
        if (c.other) {
            EXPECT_EQ(other, c.other);
        }
        for (u16 t : {own, other}) {
            EXPECT_GE(t, 67);
            EXPECT_LE(t, 201);
        }
        EXPECT_EQ(hostTeams, "adhoc: teams " + std::to_string(own) + " " + std::to_string(other));

        asWatcher();
        mstSetup()->teamId[0] = mstSetup()->teamId[1] = 363;
        open();
        am_set_error(0, 0, 0, nullptr, "");   // its sync went nowhere
        sceKernelDelayThread(60000 * 1000);
        EXPECT_EQ(frame(), 0);   // its own minute is up: it waits on the leader
        for (const auto& m : sent) adhoc_teamselect_data(m.data(), 96);
        ASSERT_EQ(untilDone(), 2);
        EXPECT_EQ(teamsLine(), hostTeams);
        EXPECT_EQ(adhocMatchingGetErrorCode(), 0);
        adhoc_team_select_term();
    }
}

// TRIANGLE on the other side's grid takes the leader back to its own side's
// pick with nothing marked, and the watcher's screen with it; the pick made
// after it is what every console plays.
TEST_F(CoopTeamSelect, UndoReturnsEveryConsoleToTheOwnSidesGrid) {
    open();
    frame(PAD_RIGHT);
    frame(PAD_CROSS);   // 68 for the side, on to the other side's grid
    frame(PAD_DOWN);    // 72 there
    ASSERT_EQ(s1oTeamSelectStage(), 1);
    const size_t picked = sent.size();
    frame(PAD_TRIANGLE);
    EXPECT_EQ(s1oTeamSelectStage(), 0);
    EXPECT_EQ(s1oTeamCursor(0)->decided, 0u);
    EXPECT_EQ(s1oTeamCursor(0)->mark, 0u);
    const size_t undone = sent.size();
    ASSERT_GT(undone, picked);
    EXPECT_EQ(viewOf(sent[picked - 1]), 1u);
    EXPECT_EQ(viewOf(sent[undone - 1]), 0u);
    frame(PAD_DOWN);    // 73 for the side now
    frame(PAD_CROSS);
    EXPECT_EQ(s1oTeamSelectStage(), 1);
    frame(PAD_CROSS);   // the other side's cursor stayed on 72
    ASSERT_EQ(untilDone(), 2);
    EXPECT_EQ(teamsLine(), "adhoc: teams 73 72");

    asWatcher();
    open();
    for (size_t i = 0; i < sent.size(); ++i) {
        adhoc_teamselect_data(sent[i].data(), 96);
        if (i + 1 == picked) {
            EXPECT_EQ(s1oTeamSelectStage(), 1);
            EXPECT_EQ(s1oTeamCursor(0)->decided, 1u);
        }
        if (i + 1 == undone) {
            EXPECT_EQ(s1oTeamSelectStage(), 0);
            EXPECT_EQ(s1oTeamCursor(0)->decided, 0u);
            EXPECT_EQ(s1oTeamCursor(1)->row, 1u);   // the other side's cursor is kept
        }
        frame(i + 1 == undone ? u32(PAD_CROSS) : 0u);   // a watcher's own presses pick nothing
    }
    ASSERT_EQ(untilDone(), 2);
    EXPECT_EQ(teamsLine(), "adhoc: teams 73 72");
}

// Each console of the side shows the grid about the cursor the pick is on,
// and the right, which no member plays, under no member's name.
TEST_F(CoopTeamSelect, EveryConsolesGridFollowsThePickAndTheRightIsNobodys) {
    std::memcpy(a4p_groupinfo_name(0), "HOST1", 5);
    std::memcpy(a4p_groupinfo_name(1), "GUEST2", 6);
    s1oTeamSelectBegin(1);
    *s1oTeamCursor(0) = {0, 0, 1, 0, 0, 0};    // 67, decided
    *s1oTeamCursor(1) = {0, 0, 0, 0, 2, 20};   // 169
    auto text = [](int role) {
        const SetupViewText v = s1oSetupViewText(MOD_ADHOC_STEP_TEAM_SELECT, role);
        std::string s;
        for (int i = 0; i < v.rows; ++i) s += std::string(v.row[i]) + "\n";
        return s;
    };
    for (int role : {1, 2}) {
        SCOPED_TRACE(role);
        s1oTeamSelectView(0);
        std::string s = text(role);
        EXPECT_NE(s.find("[ ] HOST1: "), std::string::npos) << s;
        EXPECT_NE(s.find("( ) Away: "), std::string::npos) << s;
        EXPECT_EQ(s.find("GUEST2"), std::string::npos) << s;
        EXPECT_NE(s.find("[ 67]"), std::string::npos) << s;
        EXPECT_EQ(s.find("(169)"), std::string::npos) << s;
        s1oTeamSelectView(1);
        s = text(role);
        EXPECT_NE(s.find("(169)"), std::string::npos) << s;
        EXPECT_EQ(s.find("[ 67]"), std::string::npos) << s;
    }
}

// The career blocks of a side with every member travel from its leader
// through the host, so the host must lead it: the sides the host sends
// leave every client a watcher when together, and make only the first
// client a leader (of the right side) when apart.
TEST_F(CoopTeamSelect, OnlyTheHostLeadsASideThatHoldsEveryMember) {
    for (int clients = 1; clients <= 3; ++clients)
        for (const u8 together : {u8(0), u8(1), u8(0xFF)}) {
            SCOPED_TRACE(std::to_string(clients) + " clients, flag " + std::to_string(together));
            a4p_groupinfo_get()[0] = u8(clients);
            for (int k = 0; k <= clients; ++k) {
                for (int n = 0; n < 4; ++n) cselSetSide(n, 0);
                am_role = k == 0 ? 1 : 2;
                am_child_index = k - 1;
                ASSERT_TRUE(adhocUnitSetupSides(together));
                EXPECT_EQ(am_is_side_leader() != 0, k == 0 || (!together && k == 1)) << "member " << k;
                if (together) {
                    EXPECT_EQ(am_find_side_slot(1), -1);
                }
            }
        }
}

}  // namespace
