// Runs the built program headless, as `make run` does.
#include "console/types.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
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

    ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), exe.string());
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
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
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
                 "--wav", (dir / "s.wav").string(), "--log", (dir / "run.log").string(), "--lang", "fr"});
    ASSERT_EQ(r.status, 0) << r.err;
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
    std::string pad = (dir / "bad.pad").string();
    std::ofstream(pad) << "10 cross\n11 jump\n";
    struct { std::vector<std::string> args; const char* says; } cases[] = {
        {{"--disc", (dir / "missing").string()}, "disc folder"},
        {{"--frames"}, "--frames needs a value"},
        {{"--disc", disc(), "--ms", (dir / "card").string(), "--pad-script", pad, "--frames", "1"}, "bad.pad:2: unknown button \"jump\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.says);
        ProgramRun r = run(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    ProgramRun v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("qal2010_psp ", 0), 0u);
}

}  // namespace
