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
    // Standard error is discarded, so callers see only what a tool prints on standard output. The
    // status is -1 when the pipe can't be opened or the command is ended by a signal, which no
    // expected exit code equals.
    std::string out;
    FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!p) { *status = -1; return out; }
    // Each block is appended by its byte count, so zero bytes in the output are kept. The loop
    // ends when fread returns 0, and only then does pclose wait for the command and give its
    // status.
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// A file that can't be opened gives an empty vector, so comparing a missing file with expected
// non-empty bytes fails.
std::vector<u8> readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class ArchiveTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qal-tool-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // A fatal failure here skips the test body, while TearDown still removes the directory.
        ASSERT_TRUE(fs::exists(tool("qal-archive"))) << "build the qal-archive target first";
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(ArchiveTool, ListsAndExtractsEveryMember) {
    std::vector<u8> text(20000), noise(3000);
    // The eight characters, space included, repeat through all 20000 bytes, which gives the packer
    // plenty to shorten; i % 8 never reaches the literal's terminator.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = u8("penalty "[i % 8]);
    u32 s = 5;
    // The top byte of a wrapping 32-bit generator gives bytes with little repetition, and the
    // fixed seed makes them the same on every run.
    for (auto& b : noise) { s = s * 1664525u + 1013904223u; b = u8(s >> 24); }
    std::vector<CpkMemberIn> in = {{0, "snd", "crowd.bin", text, true, ""}, {7, "", "noise.bin", noise, true, ""},
                                   {3, "..", "escape.bin", {1, 2, 3}, false, ""}};
    std::vector<CpkWritten> placed;
    ASSERT_TRUE(cpkWriteFile((dir / "t.cpk").string(), cpkBuild(in, {}, &placed)));
    int st = 0;
    std::string out = run(tool("qal-archive") + " list " + (dir / "t.cpk").string(), &st);
    ASSERT_EQ(st, 0) << out;
    // Each placed member must match the first four fields of some line. Reading fields by
    // whitespace makes column padding, line order and extra text such as names irrelevant.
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
    // Extraction goes to dir/x, so a member in folder ".." would land here, one level above the
    // target.
    EXPECT_FALSE(fs::exists(dir / "escape.bin"));

    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the tool opens the file.
    std::ofstream(dir / "bad.cpk") << "CPK but not really";
    run(tool("qal-archive") + " list " + (dir / "bad.cpk").string(), &st);
    EXPECT_EQ(st, 1);
    run(tool("qal-archive") + " frobnicate x", &st);
    // An unknown command gives 2, apart from the 1 given for a bad archive.
    EXPECT_EQ(st, 2);
}

// The sample disc the build writes: its file list, the memory card and every archive listed.
TEST_F(ArchiveTool, SampleDiscArchivesList) {
    const fs::path out = fs::path(QAL_BINARY_DIR);
    ASSERT_TRUE(fs::is_directory(out / "disc/PSP_GAME/USRDIR")) << "no sample disc: build the project first";
    EXPECT_TRUE(fs::exists(out / "disc/filelist.bin"));
    EXPECT_TRUE(fs::is_directory(out / "ms0/PSP/SAVEDATA"));
    int st = 0;
    for (const char* a : {"0SOUND", "0TEXT", "SSOUND", "STEXT", "ISOUND", "ITEXT", "QSOUND", "QTEXT", "HSOUND", "HTEXT", "OVER"}) {
        std::string list = run(tool("qal-archive") + " list " + (out / "disc/PSP_GAME/USRDIR" / (std::string(a) + ".cpk")).string(), &st);
        EXPECT_EQ(st, 0) << a;
        EXPECT_NE(list.find(" members"), std::string::npos) << a;
    }
}

// mkdisc run again writes the same disc as the build's run.
TEST_F(ArchiveTool, MkdiscWritesTheSameDiscEveryTime) {
    ASSERT_TRUE(fs::exists(tool("mkdisc")));
    const fs::path built = fs::path(QAL_BINARY_DIR) / "disc/PSP_GAME/USRDIR";
    ASSERT_TRUE(fs::is_directory(built)) << "no sample disc: build the project first";
    int st = 0;
    // The second disc goes into the test's own directory, leaving the build's copy untouched as
    // the reference.
    run(tool("mkdisc") + " --out " + dir.string(), &st);
    ASSERT_EQ(st, 0);
    EXPECT_TRUE(fs::exists(dir / "disc/filelist.bin"));
    EXPECT_TRUE(fs::is_directory(dir / "ms0/PSP/SAVEDATA"));
    int archives = 0;
    for (const auto& e : fs::directory_iterator(built)) {
        if (e.path().extension() != ".cpk") continue;
        ++archives;
        // An archive the second run didn't write reads as empty and so differs from the build's.
        EXPECT_EQ(readAll(dir / "disc/PSP_GAME/USRDIR" / e.path().filename()), readAll(e.path())) << e.path().filename();
    }
    // Guards against a loop that compared nothing; 11 is the number of archives named in the
    // listing test above.
    EXPECT_GE(archives, 11);
}

TEST_F(ArchiveTool, HelpIsNoMistake) {
    for (const char* t : {"qal-archive", "mkdisc"}) {
        int st = -1;
        const std::string out = run(tool(t) + " --help", &st);
        EXPECT_EQ(st, 0) << t;
        EXPECT_NE(out.find("usage: "), std::string::npos) << t;
        // With no arguments at all the tool must exit with 2, unlike an explicit request for help.
        run(tool(t), &st);
        EXPECT_EQ(st, 2) << t;
    }
}

}  // namespace

namespace {

// Every tool answers --help on standard output with status 0, as the README says.
TEST(ToolHelp, EveryToolPrintsItsUsageAndSucceeds) {
    // A tool that isn't built also fails here, since the shell then exits with 127 instead of 0.
    for (const char* t : {"qal-archive", "qal-tex", "qal-db", "qal-sound", "qal-text", "qal-view", "qal-speech", "mkdisc"}) {
        int status = -1;
        const std::string out = run(tool(t) + " --help", &status);
        EXPECT_EQ(status, 0) << t;
        EXPECT_NE(out.find("usage"), std::string::npos) << t;
    }
}

}  // namespace
