// The archive lister and mkdisc, run as programs.
#include "archive_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool(const char* name) { return std::string(QAL_BINARY_DIR) + "/" + name; }

// Runs a command; its standard output and exit status.
std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) { *status = -1; return out; }
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::vector<u8> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class ArchiveTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qal-tool-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(fs::exists(tool("qal-archive"))) << "build the qal-archive target first";
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ArchiveTool, ListsAndExtractsEveryMember) {
    std::vector<u8> text(20000), noise(3000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = u8("penalty "[i % 8]);
    u32 s = 5;
    for (auto& b : noise) { s = s * 1664525u + 1013904223u; b = u8(s >> 24); }
    std::vector<CpkMemberIn> in = {{0, "snd", "crowd.bin", text, true, ""}, {7, "", "noise.bin", noise, true, ""},
                                   {3, "..", "escape.bin", {1, 2, 3}, false, ""}};
    std::vector<CpkWritten> placed;
    ASSERT_TRUE(cpkWriteFile((dir / "t.cpk").string(), cpkBuild(in, {}, &placed)));
    int st = 0;
    std::string out = run(tool("qal-archive") + " list " + (dir / "t.cpk").string(), &st);
    ASSERT_EQ(st, 0) << out;
    for (const auto& p : placed) {
        std::ostringstream want;
        want << p.id << ' ' << p.fileSize << ' ' << p.extractSize << ' ' << p.offset;
        std::istringstream lines(out);
        bool found = false;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream f(line);
            std::string id, size, extract, offset;
            f >> id >> size >> extract >> offset;
            if (id + ' ' + size + ' ' + extract + ' ' + offset == want.str()) found = true;
        }
        EXPECT_TRUE(found) << want.str() << "\n" << out;
    }
    EXPECT_NE(out.find("snd/crowd.bin"), std::string::npos);
    EXPECT_NE(placed[0].fileSize, placed[0].extractSize);   // the text went in compressed

    // Extract: the unsafe member is skipped (status 1), the others come out expanded.
    run(tool("qal-archive") + " extract " + (dir / "t.cpk").string() + " " + (dir / "x").string(), &st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(readAll(dir / "x/snd/crowd.bin"), text);
    EXPECT_EQ(readAll(dir / "x/noise.bin"), noise);
    EXPECT_FALSE(fs::exists(dir / "escape.bin"));

    std::ofstream(dir / "bad.cpk") << "CPK but not really";
    run(tool("qal-archive") + " list " + (dir / "bad.cpk").string(), &st);
    EXPECT_EQ(st, 1);
    run(tool("qal-archive") + " frobnicate x", &st);
    EXPECT_EQ(st, 2);
}

TEST_F(ArchiveTool, SampleDiscArchivesList) {
    ASSERT_TRUE(fs::exists(tool("mkdisc")));
    int st = 0;
    run(tool("mkdisc") + " --out " + dir.string(), &st);
    ASSERT_EQ(st, 0);
    std::vector<u8> first = readAll(dir / "disc/PSP_GAME/USRDIR/0TEXT.cpk");
    run(tool("mkdisc") + " --out " + (dir / "again").string(), &st);
    EXPECT_EQ(readAll(dir / "again/disc/PSP_GAME/USRDIR/0TEXT.cpk"), first);   // deterministic
    EXPECT_TRUE(fs::exists(dir / "disc/filelist.bin"));
    EXPECT_TRUE(fs::is_directory(dir / "ms0/PSP/SAVEDATA"));
    for (const char* a : {"0SOUND", "0TEXT", "SSOUND", "STEXT", "ISOUND", "ITEXT", "QSOUND", "QTEXT", "HSOUND", "HTEXT", "OVER"}) {
        std::string out = run(tool("qal-archive") + " list " + (dir / "disc/PSP_GAME/USRDIR" / (std::string(a) + ".cpk")).string(), &st);
        EXPECT_EQ(st, 0) << a;
        EXPECT_NE(out.find(" members"), std::string::npos) << a;
    }
}

TEST_F(ArchiveTool, HelpIsNoMistake) {
    for (const char* t : {"qal-archive", "mkdisc"}) {
        int st = -1;
        const std::string out = run(tool(t) + " --help", &st);
        EXPECT_EQ(st, 0) << t;
        EXPECT_NE(out.find("usage: "), std::string::npos) << t;
        run(tool(t), &st);
        EXPECT_EQ(st, 2) << t;
    }
}

}  // namespace

namespace {

// Every tool answers --help on standard output with status 0, as the README says.
TEST(ToolHelp, EveryToolPrintsItsUsageAndSucceeds) {
    for (const char* t : {"qal-archive", "qal-tex", "qal-db", "qal-sound", "qal-text", "qal-view", "qal-speech", "mkdisc"}) {
        int status = -1;
        const std::string out = run(tool(t) + " --help", &status);
        EXPECT_EQ(status, 0) << t;
        EXPECT_NE(out.find("usage"), std::string::npos) << t;
    }
}

}  // namespace
