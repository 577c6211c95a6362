// The qal-text program, run as a user runs it.
#include "font_writer.h"
#include "packed_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the built qal-text program through the shell and checks its exit status and standard
// output. Both tests go through one helper, which feeds standard input from a temporary file and
// collects what the program prints. The decode test rewrites a single message file in several
// states, plain, packed and damaged, and decodes it after each write; the conversion test sends
// its lines through standard input.
struct ToolRun {
    int status;
    std::string out;
};

// popen gives a pipe in one direction only, so the input travels through a file. The arguments
// reach the shell unquoted. A status of -1 means that popen failed or the shell did not exit
// normally.
ToolRun run(const std::string& args, const std::string& input = "") {
    const std::string in = "/tmp/qal-text-test-in." + std::to_string(::getpid());
    // The unnamed stream closes at the end of this statement, so the input is on disk before the
    // command starts.
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd = std::string(QAL_BINARY_DIR) + "/qal-text " + args + " < " + in + " 2>/dev/null";
    ToolRun r{-1, ""};
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        // Called only after the output has been read to its end, since pclose waits for the child
        // and a full pipe would hold that child up.
        int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::remove(in.c_str());
    return r;
}

TEST(QalText, DecodesAMessageFileBackToItsSource) {
    std::vector<msgw::Block> blocks;
    std::string err;
    ASSERT_TRUE(msgw::parseSource("[block 0x6c]\n1 = Hello {c:ff0000ff}red\n2/1 = {i:ja} あ\\n{tab:-16}x\n", &blocks, &err));
    const std::string path = "/tmp/qal-text-test." + std::to_string(::getpid());
    std::vector<u8> file = msgw::writeMessages(blocks);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ToolRun r = run("decode " + path);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "[block 0x6c]\n1 = Hello {c:ff0000ff}red\n2/1 = {i:ja} あ\\n{tab:-16}x\n");
    // Packed, as the disc holds it and qal-archive extract writes it.
    std::vector<u8> packed = packw::packZlib(file);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    // The arguments are the same as for the plain file, so the tool itself has to notice the
    // packing.
    EXPECT_EQ(run("decode " + path).out, r.out);
    packed.resize(packed.size() - 4);   // the stream ends early
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    EXPECT_NE(run("decode " + path).status, 0);
    std::ofstream(path, std::ios::binary) << "not a message file";
    EXPECT_NE(run("decode " + path).status, 0);
    std::ofstream(path, std::ios::binary | std::ios::trunc).flush();   // empty: no bytes are read
    // The exact status rules out -1 from the helper and 127 from a shell that finds no program.
    EXPECT_EQ(run("decode " + path).status, 1);
    std::remove(path.c_str());
    EXPECT_NE(run("decode /nonexistent").status, 0);
    EXPECT_NE(run("bogus").status, 0);
    const ToolRun help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("qal-text decode MSGFILE"), std::string::npos);
}

TEST(QalText, ConvertsLinesAndReportsWhatItCannot) {
    ToolRun to = run("cp932 to-utf8", "A\x82\xA0\nB\n");
    EXPECT_EQ(to.status, 0);
    EXPECT_EQ(to.out, "A\xE3\x81\x82\nB\n");
    ToolRun from = run("cp932 from-utf8", "x\xE3\x81\x82\n");
    EXPECT_EQ(from.status, 0);
    EXPECT_EQ(from.out, "x\x82\xA0\n");
    ToolRun zero = run("cp932 from-utf8", "caf\xC3\xA9!\n");   // é has no code: the line ends there
    EXPECT_EQ(zero.status, 0);
    // The missing exclamation mark shows that the rest of the line is dropped, not just the one
    // character.
    EXPECT_EQ(zero.out, "caf\n");
    ToolRun outside = run("cp932 from-utf8", "\xC5\x82\n");    // ł lies outside the tables
    EXPECT_NE(outside.status, 0);
    ToolRun longLine = run("cp932 to-utf8", std::string(600, 'a') + "\n");
    EXPECT_NE(longLine.status, 0);
    // A line of 600 letters is cut to 512 bytes of output, and the status reports it.
    EXPECT_EQ(longLine.out.size(), 512u);
}

}  // namespace
