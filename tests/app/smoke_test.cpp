// Runs the built program headless, as `make run` does.
#include "console/types.h"
#include "support/roads.h"
#include "support/shared_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AppSmoke : public ::testing::Test {
protected:
    fs::path exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp";
    fs::path dir;

    void SetUp() override {
        if (!fs::exists(exe)) GTEST_SKIP() << exe << " is not built";
        char tmpl[] = "/tmp/qal_smoke_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // The built sample disc when there is one, else an empty folder.
    std::string disc() {
        fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
        if (fs::is_directory(built)) return built.string();
        fs::create_directories(dir / "disc");
        return (dir / "disc").string();
    }

    // The environment without the given variables, for runs that must not see them.
    static std::vector<std::string> environWithout(const std::vector<std::string>& names) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            bool drop = false;
            for (const std::string& n : names) drop |= v.rfind(n + "=", 0) == 0;
            if (!drop) env.push_back(v);
        }
        return env;
    }

    ProgramRun run(std::vector<std::string> args, std::vector<std::string> env = environWithout({})) {
        args.insert(args.begin(), exe.string());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ProgramRun r;
        pid_t pid;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) {
            int st = 0;
            waitpid(pid, &st, 0);
            r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        posix_spawn_file_actions_destroy(&fa);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
};

TEST_F(AppSmoke, RunsHeadlessAndWritesPictures) {
    std::string shots = (dir / "shots").string(), ms = (dir / "card").string();
    ProgramRun r = run({"--disc", disc(), "--ms", ms, "--frames", "5", "--shots", shots, "--shot-every", "2",
                 "--wav", (dir / "s.wav").string(), "--log", (dir / "run.log").string(), "--lang", "el"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Greek, which no system language reaches, binds its own text archive.
    const std::string log = slurp(dir / "run.log");
    EXPECT_NE(log.find("languages: game language 13 chosen over system language 1"), std::string::npos) << log;
    if (fs::exists(fs::path(disc()) / "PSP_GAME")) {
        EXPECT_NE(log.find("USRDIR/HTEXT.cpk"), std::string::npos) << log;
    }
    for (const char* name : {"shot_00002.png", "shot_00004.png", "shot_00005.png"}) {
        SCOPED_TRACE(name);
        std::string png = slurp(fs::path(shots) / name);
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(rdBe32(&png[16]), 480u);
        EXPECT_EQ(rdBe32(&png[20]), 272u);
    }
    EXPECT_FALSE(fs::exists(fs::path(shots) / "shot_00001.png"));
    EXPECT_TRUE(fs::is_directory(ms));
    EXPECT_TRUE(fs::exists(dir / "run.log"));
    EXPECT_GE(fs::file_size(dir / "s.wav"), 44u);
    EXPECT_NE(r.out.find("pictures: " + shots), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sound: "), std::string::npos);
    EXPECT_NE(r.out.find("log: "), std::string::npos);
}

TEST_F(AppSmoke, RefusesBadStarts) {
    std::string pad = (dir / "bad.pad").string(), pad0 = (dir / "zero.pad").string(), file = (dir / "file").string();
    std::ofstream(pad) << "10 cross\n11 jump\n";
    std::ofstream(pad0) << "# frame 0 never runs\n0 start\n";
    std::ofstream(file) << "not a folder";
    const std::string card = (dir / "card").string();
    struct { std::vector<std::string> args; std::string says; } cases[] = {
        {{"--disc", (dir / "missing").string()}, "disc folder"},
        {{"--disc", file}, "the disc folder " + file + " is not a folder"},
        {{"--disc", disc(), "--host", file}, "the host folder " + file + " is not a folder"},
        {{"--frames"}, "--frames needs a value"},
        {{"--disc", disc(), "--ms", card, "--pad-script", pad, "--frames", "1"}, "bad.pad:2: unknown button \"jump\""},
        {{"--disc", disc(), "--ms", card, "--pad-script", pad0, "--frames", "1"}, "zero.pad:2: frame 0 never runs"},
        {{"--disc", disc(), "--ms", card, "--pad-script", "/dev/zero", "--frames", "1"}, "/dev/zero: not a regular file"},
        {{"--disc", disc(), "--ms", card, "--frames", "2", "--log", "/dev/full"}, "the log /dev/full could not be written"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.says);
        ProgramRun r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Without a display a window cannot be shown, and the run says so.
    ProgramRun w = run({"--disc", disc(), "--ms", card, "--window", "--frames", "2"},
                       environWithout({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}));
    EXPECT_NE(w.status, 0);
    EXPECT_TRUE(w.err.find("no display is available") != std::string::npos ||
                w.err.find("no window support") != std::string::npos)
        << w.err;
    ProgramRun v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("qal2010_psp ", 0), 0u);
}

// A disc without an archive start-up binds, or with an overlay archive cut
// short, ends the run within a few frames, naming the file, with status 1.
TEST_F(AppSmoke, ADamagedDiscStopsTheRunNamingTheFile) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    struct { const char* name; const char* remove; const char* cut; std::string says; } cases[] = {
        {"empty", nullptr, nullptr, "the archive disc0:/PSP_GAME/USRDIR/0SOUND.cpk"},
        {"language", "STEXT.cpk", nullptr, "the archive disc0:/PSP_GAME/USRDIR/STEXT.cpk"},
        {"overlays", nullptr, "OVER.cpk", "of disc0:/PSP_GAME/USRDIR/OVER.cpk"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path d = dir / c.name;
        fs::create_directories(d);
        if (c.remove || c.cut) fs::copy(built, d, fs::copy_options::recursive);
        if (c.remove) fs::remove(d / "PSP_GAME/USRDIR" / c.remove);
        if (c.cut) fs::resize_file(d / "PSP_GAME/USRDIR" / c.cut, fs::file_size(d / "PSP_GAME/USRDIR" / c.cut) / 2);
        const fs::path log = dir / (std::string(c.name) + ".log");
        ProgramRun r = run({"--disc", d.string(), "--ms", (dir / "card").string(), "--frames", "600", "--log", log.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        std::string text = slurp(log);
        std::size_t at = text.find("front end: stopped after ");
        ASSERT_NE(at, std::string::npos);
        // The boot reads the banks and fonts first; the cut member comes within a second.
        EXPECT_LE(std::stoi(text.substr(at + 25)), 60) << text.substr(at, 40);
        EXPECT_NE(text.find("shutdown language lists"), std::string::npos);  // the ordered shutdown ran
    }
}

// The log names every file and overlay the run loaded; host0: is a folder of its own.
TEST_F(AppSmoke, TheLogShowsEveryLoad) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    ProgramRun r = run({"--disc", built.string(), "--ms", (dir / "card").string(), "--frames", "60", "--log",
                        (dir / "run.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string text = slurp(dir / "run.log");
    for (const char* line : {"ovl: loading overlay 31 (file 0x40001, ", "file: 0x00040001 (member 1 of disc0:/PSP_GAME/USRDIR/OVER.cpk) loaded, ",
                             "ovl: overlay 31 ready in area 9"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_TRUE(fs::is_directory(dir / "host0"));
    EXPECT_NE(text.find("host " + (dir / "host0").string()), std::string::npos);
}

// --until ends the run at the end of the frame that logs its line, --frames
// still the cap; given twice, the second text counts only in a later line.
TEST_F(AppSmoke, UntilEndsTheRunAtTheFrameOfItsLines) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    std::ofstream(dir / "p.pad") << "446 start\n";
    struct Case {
        std::vector<std::string> until;
        bool reached;
    } cases[] = {
        {{"select: set-up menu"}, true},
        {{"front end: running", "select: set-up menu"}, true},
        {{"select: set-up menu", "front end: running"}, false},   // logged once, before the menu
        {{"no line says this"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.until));
        std::vector<std::string> args = {"--disc", built.string(), "--ms", (dir / "card").string(), "--no-draw", "--frames", "700",
                                         "--pad-script", (dir / "p.pad").string(), "--log", (dir / "run.log").string()};
        for (const std::string& u : c.until) args.insert(args.end(), {"--until", u});
        ProgramRun r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string text = slurp(dir / "run.log");
        unsigned frames = 0;
        const size_t stop = text.find("front end: stopped after ");
        ASSERT_NE(stop, std::string::npos) << text;
        ASSERT_EQ(std::sscanf(text.c_str() + stop, "front end: stopped after %u frames", &frames), 1);
        EXPECT_EQ(text.find(", the --until lines logged", stop) < text.find('\n', stop), c.reached);
        if (!c.reached) {
            EXPECT_EQ(frames, 700u);
            continue;
        }
        // the menu opens a few dozen frames after START
        EXPECT_GT(frames, 446u);
        EXPECT_LT(frames, 600u);
        EXPECT_LT(text.find("select: set-up menu"), stop);
    }
}

// The WAV's frame k is the sound of time k / 44100 s after frame 1 began, so a
// menu cursor move is heard within a few frames of the press that made it: one
// frame to the sound front end, a driver tick, a mix pass and the output's own
// grain. The start-up before frame 1 (about six frames) is not in the file.
TEST_F(AppSmoke, AMenuSoundIsHeardAtItsPressInTheWav) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    // The menu music plays in both runs; the cues are what the pressed run adds.
    std::ofstream(dir / "s.pad") << "446 start\n500 down\n560 up\n";
    std::ofstream(dir / "quiet.pad") << "446 start\n";
    auto wavOf = [&](const char* pad, const char* out) {
        // each run on an empty card of its own: a save on the card changes the boot's loads
        ProgramRun r = run({"--disc", built.string(), "--ms", (dir / (std::string("card-") + out)).string(), "--no-draw", "--frames", "600", "--wav",
                            (dir / out).string(), "--pad-script", (dir / pad).string()});
        EXPECT_EQ(r.status, 0) << r.err;
        return slurp(dir / out);
    };
    const std::string wav = wavOf("s.pad", "s.wav");
    const std::string quiet = wavOf("quiet.pad", "q.wav");
    constexpr u32 kLength = u32(600ull * 44100 * 1001 / 60000);  // 600 frames at 59.94 Hz
    ASSERT_EQ(wav.size(), 44u + kLength * 4);
    ASSERT_EQ(quiet.size(), wav.size());
    EXPECT_EQ(rdU32(reinterpret_cast<const u8*>(wav.data()) + 40), kLength * 4);
    auto word = [](const std::string& w, u32 at) { return rdU32(reinterpret_cast<const u8*>(w.data()) + 44 + 4 * size_t(at)); };
    auto sounding = [&](u32 at) { return word(wav, at) != word(quiet, at); };
    auto frameStart = [](u32 frame) { return u32(u64(frame - 1) * 44100 * 1001 / 60000); };
    u32 music = 0;
    while (music < kLength && word(quiet, music) == 0) ++music;
    EXPECT_LT(music, frameStart(500)) << "the menu music is heard before the first press";
    for (u32 i = 0; i < frameStart(500); ++i) ASSERT_FALSE(sounding(i)) << "sound before any press at frame " << i * 59.94 / 44100 + 1;
    for (u32 press : {500u, 560u}) {
        u32 at = frameStart(press);
        while (at < kLength && !sounding(at)) ++at;
        const double late = at * 59.94 / 44100 + 1 - press;  // frames after the press's frame began
        EXPECT_LT(late, 3.5) << "press at frame " << press;
    }
}

// The main menu's fifth row starts a career: a short league, its opening
// match of the player's club played in full through the match modes and back,
// and then its cup match, the others quick results, its table logged after
// every round, then back to the main menu.
// Every table holds together: points are 3 a win and 1 a draw, wins equal
// losses, goal differences sum to 0, positions run 1..n down the list.
// The career road from an empty card, made twice: once for the season's
// checks, once more for the same season again; each test asks for its own
// run first, so that the two are made side by side.
sharedrun::Run careerRun(int n) {
    // The opening match begins with the teams' entrance, as the options ask.
    // The own matches have their stoppages (free kicks, throw-ins,
    // corners), so the season takes longer than the frames of its play.
    // The run ends once the season's final table is out and the main menu is back.
    return sharedrun::get("career-" + std::to_string(n),
                          sharedrun::Spec{roads::script("career"), 20000,
                                          {"--until", "final table after round 6 of 6", "--until", "flow: mode 4"}});
}

std::string careerLinesOf(const std::string& log) {
    std::string line, out;
    std::istringstream lines(log);
    while (std::getline(lines, line))
        if (line.rfind("career:", 0) == 0) out += line + "\n";
    return out;
}

TEST_F(AppSmoke, ACareerFromTheMainMenuPlaysItsSeasonAndReturns) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    const sharedrun::Run first = careerRun(1);
    EXPECT_EQ(first.status, 0) << first.file("out.txt");
    const std::string text = first.log();
    std::istringstream lines(text);
    std::string line;
    int tables = 0, rows = 0;
    int sumDiff = 0, sumW = 0, sumL = 0, lastPos = 0;
    auto closeTable = [&] {
        if (rows == 0) return;
        EXPECT_EQ(sumDiff, 0);
        EXPECT_EQ(sumW, sumL);
        EXPECT_EQ(rows, 4);
        sumDiff = sumW = sumL = lastPos = rows = 0;
    };
    bool finalSeen = false, backInMenu = false;
    int ownRounds = 0, ownPos = 0, ownPts = 0;
    std::map<unsigned, std::vector<unsigned>> homeOf;   // opponent -> the home slot of each meeting
    while (std::getline(lines, line)) {
        unsigned home, away;
        if (std::sscanf(line.c_str(), "career: next match slot %u v slot %u", &home, &away) == 2) {
            EXPECT_TRUE(home == 0 || away == 0) << line;
            homeOf[home == 0 ? away : home].push_back(home);
        }
        if (line.find("career: table after round") == 0 || line.find("career: final table") == 0) {
            closeTable();
            ++tables;
            finalSeen = finalSeen || line.find("final table after round 6 of 6") != std::string::npos;
            continue;
        }
        unsigned pos, slot, team, w, d, l, gf, ga, pts;
        char result[16] = {};
        // The club's own line from the readers by slot, ahead of the table it must agree with.
        if (std::sscanf(line.c_str(), "career: own club slot 0 after round %u: position %u, %15[a-z], %u pts (W%u D%u L%u",
                        &team, &pos, result, &pts, &w, &d, &l) == 7) {
            ++ownRounds;
            EXPECT_EQ(team, unsigned(ownRounds)) << line;
            EXPECT_TRUE(std::string(result) == "won" || std::string(result) == "drawn" || std::string(result) == "lost") << line;
            ownPos = int(pos);
            ownPts = int(pts);
            EXPECT_EQ(pts, 3 * w + d) << line;
            EXPECT_EQ(w + d + l, unsigned(ownRounds)) << line;
            continue;
        }
        if (std::sscanf(line.c_str(), "career:   %u. slot %u team %u  W%u D%u L%u  %u:%u  %u pts", &pos, &slot, &team,
                        &w, &d, &l, &gf, &ga, &pts) == 9) {
            if (slot == 0 && ownPos) {
                EXPECT_EQ(int(pos), ownPos) << line;
                EXPECT_EQ(int(pts), ownPts) << line;
                ownPos = 0;
            }
            EXPECT_EQ(pts, 3 * w + d) << line;
            EXPECT_EQ(int(pos), lastPos + 1) << line;
            lastPos = int(pos);
            sumDiff += int(gf) - int(ga);
            sumW += int(w);
            sumL += int(l);
            ++rows;
        }
        if (finalSeen && line == "flow: mode 4") backInMenu = true;
    }
    closeTable();
    EXPECT_EQ(tables, 7) << text;
    EXPECT_EQ(ownRounds, 6) << "one line of the club's own per league round";
    // Six league rounds and the cup's first round.
    EXPECT_NE(text.find("career: calendar of slot 0: 7 dates"), std::string::npos);
    EXPECT_NE(text.find("career: cup winner slot "), std::string::npos);
    // The career's own match has its ball and every kit: the menu's resources
    // went when the career took over.
    EXPECT_NE(text.find("ball: variant 0 built"), std::string::npos);
    EXPECT_NE(text.find("kit: slot 3 composed"), std::string::npos);
    // The player's club meets each of the three others twice, once at home.
    ASSERT_EQ(homeOf.size(), 3u);
    for (const auto& [opponent, homes] : homeOf) {
        ASSERT_EQ(homes.size(), 2u) << opponent;
        EXPECT_NE(homes[0], homes[1]) << opponent;
    }
    EXPECT_TRUE(finalSeen);
    EXPECT_TRUE(backInMenu) << "the career ends in the main menu";
    // The opening own match: sent to the match modes, kicked off, played to
    // full time, back in the career, its snapshot's score entered.
    const size_t sent = text.find("career: own match, slot 0 v slot ");
    const size_t prep = text.find("flow: mode 5", sent);
    const size_t match = text.find("flow: mode 9", prep);
    const size_t kick = text.find("game: kick-off to team ", match);
    const size_t full = text.find("game: full time: ", kick);
    const size_t stored = text.find("career: match stored ", full);
    const size_t back = text.find("flow: mode 8", stored);
    const size_t entered = text.find("career: own match entered, slot ", back);
    const size_t table = text.find("career: table after round 1 of 6", entered);
    ASSERT_NE(table, std::string::npos) << text.substr(sent == std::string::npos ? 0 : sent, 4000);
    const std::string fullLine = text.substr(full, text.find('\n', full) - full);
    const size_t dash = fullLine.find(" - ");
    ASSERT_NE(dash, std::string::npos) << fullLine;
    const unsigned fullHome = unsigned(std::stoul(fullLine.substr(fullLine.rfind(' ', dash - 1) + 1)));
    const unsigned fullAway = unsigned(std::stoul(fullLine.substr(dash + 3)));
    unsigned storedHome, storedAway, h, a, eh, ea;
    ASSERT_EQ(std::sscanf(text.c_str() + stored, "career: match stored %u-%u", &storedHome, &storedAway), 2);
    ASSERT_EQ(std::sscanf(text.c_str() + entered, "career: own match entered, slot %u v slot %u  %u-%u", &h, &a, &eh, &ea), 4);
    EXPECT_EQ(storedHome, fullHome) << fullLine;
    EXPECT_EQ(storedAway, fullAway) << fullLine;
    EXPECT_EQ(eh, fullHome);
    EXPECT_EQ(ea, fullAway);
    // The cup match is the other one played in full.
    const size_t cupLeg = text.find("career: cup leg, slot ", entered);
    ASSERT_NE(cupLeg, std::string::npos);
    const size_t cupEntered = text.find("career: own cup leg entered, slot ", cupLeg);
    ASSERT_NE(cupEntered, std::string::npos);
    EXPECT_EQ(text.find("flow: mode 9", text.find('\n', cupEntered)), std::string::npos)
        << "only the opening match and the cup match are played in full";
    // The cup match is a tie of one match: won in 90 minutes it is over;
    // level after 90 minutes it goes into extra time, and level after that the
    // shoot-out decides who goes on to the final.
    std::map<unsigned, unsigned> slotOfTeam;
    for (size_t at = text.find("career: slot "); at != std::string::npos; at = text.find("career: slot ", at + 1)) {
        unsigned slot, team;
        if (std::sscanf(text.c_str() + at, "career: slot %u team %u", &slot, &team) == 2) slotOfTeam[team] = slot;
    }
    unsigned home, away;
    ASSERT_EQ(std::sscanf(text.c_str() + cupLeg, "career: cup leg, slot %u v slot %u", &home, &away), 2);
    const size_t told = text.find("setup: cup tie, kind 1: a level tie goes to a shoot-out", cupLeg);
    ASSERT_LT(told, cupEntered);
    const std::string cup = text.substr(told, cupEntered - told);
    const size_t extra = cup.find("game: level after 90 minutes: extra time follows");
    const size_t won = cup.find("game: shoot-out won by team ");
    unsigned winner = 255, loser = 255;
    if (won != std::string::npos) {
        ASSERT_NE(extra, std::string::npos) << "a shoot-out with no extra time before it";
        const size_t level = cup.find("game: level at full time: a shoot-out follows", cup.find("game: period 3 begins", extra));
        ASSERT_LT(level, won);
        unsigned team, tally0, tally1, kicks;
        ASSERT_EQ(std::sscanf(cup.c_str() + won, "game: shoot-out won by team %u, %u - %u after %u kicks", &team, &tally0,
                              &tally1, &kicks), 4);
        ASSERT_TRUE(slotOfTeam.count(team));
        winner = slotOfTeam[team];
        EXPECT_EQ(winner, tally0 > tally1 ? home : away);
        unsigned eh2, ea2, ph, pa;
        ASSERT_EQ(std::sscanf(text.c_str() + cupEntered, "career: own cup leg entered, slot %u v slot %u  %u-%u, %u-%u on penalties",
                              &h, &a, &eh2, &ea2, &ph, &pa), 6);
        EXPECT_EQ(eh2, ea2);
        EXPECT_EQ(ph, tally0);
        EXPECT_EQ(pa, tally1);
    } else {
        // won in play: the full-time score is the one entered, and level
        // after 90 minutes only if extra time was played
        const size_t cupFull = cup.rfind("game: full time: ");
        ASSERT_NE(cupFull, std::string::npos) << cup;
        const std::string cupLine = cup.substr(cupFull, cup.find('\n', cupFull) - cupFull);
        const size_t d = cupLine.find(" - ");
        ASSERT_NE(d, std::string::npos) << cupLine;
        const unsigned g0 = unsigned(std::stoul(cupLine.substr(cupLine.rfind(' ', d - 1) + 1))), g1 = unsigned(std::stoul(cupLine.substr(d + 3)));
        unsigned eh2, ea2;
        ASSERT_EQ(std::sscanf(text.c_str() + cupEntered, "career: own cup leg entered, slot %u v slot %u  %u-%u", &h, &a, &eh2, &ea2), 4);
        EXPECT_EQ(eh2, g0) << cupLine;
        EXPECT_EQ(ea2, g1) << cupLine;
        ASSERT_NE(g0, g1) << "a level cup match with no shoot-out";
        EXPECT_EQ(extra == std::string::npos, cup.find("game: period 2 begins") == std::string::npos);
        winner = g0 > g1 ? home : away;
    }
    loser = winner == home ? away : home;
    unsigned through = 255, f0 = 255, f1 = 255;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("career: cup tie won by slot ", cupEntered), "career: cup tie won by slot %u", &through), 1);
    EXPECT_EQ(through, winner);
    const size_t final = text.find("career: cup final, slot ", cupEntered);
    ASSERT_NE(final, std::string::npos);
    ASSERT_EQ(std::sscanf(text.c_str() + final, "career: cup final, slot %u v slot %u", &f0, &f1), 2);
    EXPECT_TRUE(f0 == winner || f1 == winner);
    EXPECT_TRUE(f0 != loser && f1 != loser);
    // The player's club (slot 0, at home) has what its score gives after round 1.
    const size_t row = text.find(". slot 0 team ", table);
    ASSERT_NE(row, std::string::npos);
    const unsigned points = unsigned(std::stoul(text.substr(text.rfind("  ", text.find(" pts", row)) + 2)));
    EXPECT_EQ(points, eh > ea ? 3u : eh == ea ? 1u : 0u) << text.substr(table, 400);
}

// The same pad script gives the same season.
TEST_F(AppSmoke, ACareerFromTheMainMenuPlaysTheSameSeasonTwice) {
    if (!fs::is_directory(fs::path(QAL_BINARY_DIR) / "disc/PSP_GAME")) GTEST_SKIP() << "no sample disc";
    const sharedrun::Run second = careerRun(2), first = careerRun(1);
    ASSERT_EQ(second.status, 0) << second.file("out.txt");
    ASSERT_EQ(first.status, 0) << first.file("out.txt");
    const std::string lines = careerLinesOf(first.log());
    EXPECT_NE(lines.find("career: final table"), std::string::npos) << lines;
    EXPECT_EQ(lines, careerLinesOf(second.log()));
}

// The sixth row plays a short league: a table after every round that holds
// together, the player's club gaining what its logged score gives, the
// opponent's meeting record keyed and stamped with the round and side, and
// the menu back at the end.
TEST_F(AppSmoke, ALeagueFromTheMainMenuPlaysItsRoundsAndReturns) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    std::ofstream(dir / "l.pad") << roads::script("league");
    // The menu opens again once the league's music has stopped.
    ProgramRun r = run({"--disc", built.string(), "--ms", (dir / "card").string(), "--no-draw", "--frames", "640", "--pad-script",
                        (dir / "l.pad").string(), "--log", (dir / "l.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = slurp(dir / "l.log");
    std::istringstream lines(text);
    std::string line;
    int tables = 0, rows = 0, sumDiff = 0, sumW = 0, sumL = 0, lastPos = 0;
    unsigned userPoints = 0, expected = 0, tableExpected = 0, matches = 0;
    bool finalSeen = false, menuAfter = false;
    std::map<unsigned, unsigned> meetings;   // opponent -> meetings logged
    auto closeTable = [&] {
        if (rows == 0) return;
        EXPECT_EQ(sumDiff, 0);
        EXPECT_EQ(sumW, sumL);
        EXPECT_EQ(rows, 4);
        EXPECT_EQ(userPoints, tableExpected) << "table " << tables;
        sumDiff = sumW = sumL = lastPos = rows = 0;
    };
    unsigned round = 0, home = 0, away = 0, hg = 0, ag = 0;
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "league: round %u: slot %u v slot %u  %u-%u", &round, &home, &away, &hg, &ag) ==
            5) {
            ASSERT_TRUE(home == 0 || away == 0) << line;
            const unsigned own = home == 0 ? hg : ag, other = home == 0 ? ag : hg;
            expected += own > other ? 3 : own == other ? 1 : 0;
            ++matches;
            continue;
        }
        unsigned at, key, byte, mr, side, id0, id1;
        if (std::sscanf(line.c_str(), "league: meeting %u with slot %u, round byte %u (round %u, side %u), first ids %u v %u",
                        &at, &key, &byte, &mr, &side, &id0, &id1) == 7) {
            EXPECT_EQ(key, home == 0 ? away : home) << line;
            EXPECT_EQ(byte, (round - 1) << 2 | (home == 0 ? 0u : 1u)) << line;
            EXPECT_NE(id0, 0u);
            EXPECT_NE(id1, 0u);
            meetings[key]++;
            continue;
        }
        if (line.find("league: table after round") == 0 || line.find("league: final table") == 0) {
            closeTable();
            ++tables;
            tableExpected = expected;
            finalSeen = finalSeen || line == "league: final table after round 6 of 6";
            continue;
        }
        unsigned pos, slot, team, w, d, l, gf, ga, pts;
        if (std::sscanf(line.c_str(), "league:   %u. slot %u team %u  W%u D%u L%u  %u:%u  %u pts", &pos, &slot, &team, &w,
                        &d, &l, &gf, &ga, &pts) == 9) {
            EXPECT_EQ(pts, 3 * w + d) << line;
            EXPECT_EQ(int(pos), lastPos + 1) << line;
            lastPos = int(pos);
            if (slot == 0) userPoints = pts;
            sumDiff += int(gf) - int(ga);
            sumW += int(w);
            sumL += int(l);
            ++rows;
        }
        if (finalSeen && line.find("menu: sample menu open") == 0) menuAfter = true;
    }
    closeTable();
    EXPECT_EQ(tables, 7) << text;
    EXPECT_EQ(matches, 6u);
    // Three opponents, each met twice, each in the record of its own.
    ASSERT_EQ(meetings.size(), 3u) << text;
    for (const auto& [opponent, n] : meetings) EXPECT_EQ(n, 2u) << opponent;
    EXPECT_TRUE(menuAfter) << "the league ends in the main menu";
}

#if !defined(__SANITIZE_ADDRESS__)
// Under an address-space limit too small for console memory the run says so.
// The limit is tried at a few sizes: the smallest ones stop the loader first.
// A match in Italian loads the Italian phrase image and that language's name
// calls, and the log follows the commentary from its start to its gate.
TEST_F(AppSmoke, AMatchLogsTheCommentaryOfTheSoundLanguage) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    const fs::path pad = dir / "match.pad";
    std::ofstream(pad) << roads::script("friendly");
    ProgramRun r = run({"--disc", built.string(), "--ms", (dir / "card").string(), "--no-draw", "--frames", "1500", "--lang", "it",
                        "--pad-script", pad.string(), "--log", (dir / "run.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = slurp(dir / "run.log");
    const size_t image = log.find("ovl: overlay 61 ready in area 15");   // realconditionI
    const size_t start = log.find("cmt: start image 61 row 3 set 0 names file 74396");
    const size_t names = log.find("cmt: names filled 44");
    const size_t gate = log.find("cmt: gate open");
    ASSERT_NE(image, std::string::npos) << log;
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(names, std::string::npos) << log;
    ASSERT_NE(gate, std::string::npos) << log;
    EXPECT_LT(start, names);
    EXPECT_LT(start, gate);
}

TEST_F(AppSmoke, AnAddressSpaceLimitIsNamed) {
    bool named = false;
    for (int kb : {30000, 40000, 50000, 60000}) {
        std::string cmd = "ulimit -v " + std::to_string(kb) + " && exec " + exe.string() + " --disc " + disc() +
                          " --ms " + (dir / "card").string() + " --frames 1";
        exe = "/bin/sh";
        ProgramRun r = run({"-c", cmd});
        exe = fs::path(QAL_BINARY_DIR) / "qal2010_psp";
        EXPECT_EQ(r.err.find("Something else occupies"), std::string::npos) << kb << ": " << r.err;
        if (r.status == 70 && r.err.find("the address-space limit (ulimit -v") != std::string::npos) named = true;
    }
    EXPECT_TRUE(named);
}
#endif

}  // namespace

// The title holds for its tune and the hub plays the
// entrance and then the demonstration match; a START during its play stops it
// (the unloading waits for the fade-out), the hub takes over again, and a
// later START reaches the menu.
TEST_F(AppSmoke, TheUnattendedTitlePlaysTheDemonstrationMatchUntilStart) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    {
        std::ofstream pad(dir / "a.pad");
        pad << "3450 start\n";
        for (int f = 3700; f <= 5600; f += 100) pad << f << " start\n";
    }
    ProgramRun r = run({"--disc", built.string(), "--ms", (dir / "card").string(), "--no-draw", "--frames", "5800",
                        "--pad-script", (dir / "a.pad").string(), "--log", (dir / "a.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(slurp(dir / "a.log"));
    std::string line, order, clubs;
    unsigned stoppedAfter = 0;
    while (std::getline(lines, line)) {
        unsigned n = 0;
        if (line.rfind("select1: demonstration 0: ", 0) == 0 && clubs.empty()) clubs = line;
        if (line == "title: holds with its tune") order += "hold ";
        else if (line.rfind("title: logo movie", 0) == 0) order += "movie ";
        else if (line == "attract: the entrance is over") order += "entrance ";
        else if (line == "attract: the demonstration match plays (step 8)") order += "match ";
        else if (line.rfind("game: kick-off to team", 0) == 0 && order.ends_with("match ")) order += "kickoff ";
        else if (std::sscanf(line.c_str(), "attract: the demonstration is stopped after %u play frames", &n) == 1) {
            stoppedAfter = n;
            order += "stopped ";
        } else if (line == "match: the demonstration's fade-out is accepted; it unloads") order += "unload ";
        else if (line == "flow: mode 3" && order.ends_with("unload ")) order += "hub ";
        else if (line == "flow: mode 4") order += "menu ";
    }
    EXPECT_EQ(order.rfind("hold movie hold entrance match kickoff stopped unload hub ", 0), 0u) << order;
    EXPECT_TRUE(order.ends_with("menu ")) << order;
    EXPECT_GE(stoppedAfter, 20u * 30u);   // 20 s of play at the logic rate
    // the data set's own first two sides play it
    EXPECT_EQ(clubs, "select1: demonstration 0: Harbour Rovers v Kestrel Town, stadium 0");
}

// SELECT during a match from the menu opens the in-match formation screen:
// its overlay is loaded, the session runs and ends, and the match plays on.
TEST_F(AppSmoke, SelectDuringTheMatchOpensTheFormationScreen) {
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    if (!fs::is_directory(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
    std::ofstream(dir / "s.pad") << roads::script("friendly") << "2600 select\n";
    // until the kick-off after the screen
    ProgramRun r = run({"--disc", built.string(), "--ms", (dir / "card").string(), "--no-draw", "--frames", "9000", "--until",
                        "game: the in-match formation screen has ended", "--until", "game: kick-off to team",
                        "--pad-script", (dir / "s.pad").string(), "--log", (dir / "s.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(slurp(dir / "s.log"));
    std::string line, order;
    while (std::getline(lines, line)) {
        if (line == "game: the in-match formation screen opens") order += "open ";
        else if (line.rfind("ovl: overlay 27 ready", 0) == 0) order += "overlay ";
        else if (line == "game: the in-match formation screen has ended") order += "ended ";
        else if (line.rfind("game: kick-off to team", 0) == 0 && order.ends_with("ended ")) order += "play ";
    }
    EXPECT_EQ(order, "open overlay ended play ");
}
