// qal-speech on the sample disc's phrase images and name-call files.
#include "archive_reader.h"

#include "commentary/context.h"
#include "commentary/phrase_data.h"
#include "runtime/archive.h"
#include "runtime/overlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool() { return std::string(QAL_BINARY_DIR) + "/qal-speech"; }
std::string usrdir() { return std::string(QAL_BINARY_DIR) + "/disc/PSP_GAME/USRDIR/"; }

// Runs the command through a shell with its error output folded into the returned text, so a test
// can search messages and listing alike. The exit code goes to status, or -1 when the pipe cannot
// be opened or the command did not exit normally.
std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Comes after the read loop has met end of file: closing earlier could cut the command off
    // while it still writes. The result is a wait status, to be decoded before use.
    const int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// Gives each test a fresh folder of its own and removes it with its contents afterwards, so files
// of the same name never meet between tests.
class SpeechTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // A writable array, not a pointer to a literal, because mkdtemp puts the chosen name over
        // the X's in place.
        char tmpl[] = "/tmp/qal-speech-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(fs::exists(tool()));
    }
    void TearDown() override { fs::remove_all(dir); }
    // A member of a sample-disc archive written to a file of the test folder.
    fs::path member(const std::string& archive, u32 id, const std::string& name) {
        ArchiveFile a;
        std::string why;
        EXPECT_TRUE(archiveOpen(a, usrdir() + archive, &why)) << why;
        std::vector<u8> data;
        // Only the low 16 bits pick the member; the caller names the archive itself, so the upper
        // half of the id is dropped here.
        EXPECT_TRUE(archiveMemberById(a, id & 0xffff, data, &why)) << why;
        const fs::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the tool opens it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return p;
    }
};

TEST_F(SpeechTool, ListsTheTreesOfTheSampleImageAndEverySampleIsOnTheDisc) {
    // Sound language 3: realconditionI, row 3.
    const PhraseLanguage l = cmtPhraseLanguage(3);
    const fs::path img = member("OVER.cpk", kOvlDefaultTable[l.overlay].fileId, "img.bin");
    int st = 0;
    const std::string out = run(tool() + " list " + img.string(), &st);
    ASSERT_EQ(st, 0) << out;
    EXPECT_NE(out.find("realconditionI: row 3, phrase set 0"), std::string::npos) << out;
    for (u32 e : {0u, 1u, 2u, 26u})
        EXPECT_NE(out.find("event " + std::to_string(e) + ": tree " + std::to_string(cmtEventTreeIndex(e, 0))),
                  std::string::npos)
            << out;
    ArchiveFile speech;
    std::string why;
    // The archive table's row is the language plus one, so language 3 reads row 4.
    ASSERT_TRUE(archiveOpen(speech, usrdir() + arcEntry(3 + 1, 0).name, &why)) << why;
    const std::regex hex("0x([0-9a-f]+)");
    u32 seen = 0;
    // Every 0x number in the listing is taken for a sample id, so the tool may print nothing else
    // in that form.
    for (auto it = std::sregex_iterator(out.begin(), out.end(), hex); it != std::sregex_iterator(); ++it, ++seen) {
        const u32 id = u32(std::stoul((*it)[1], nullptr, 16));
        std::vector<u8> wav;
        // The shift binds tighter than the mask: 0x20005 gives 2 here, and member 5 below.
        EXPECT_EQ(id >> 16 & 7, 2u) << std::hex << id;
        EXPECT_TRUE(archiveMemberById(speech, id & 0xffff, wav, &why)) << std::hex << id << " " << why;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    }
    // Without this a listing that holds no ids would pass, as the loop would check nothing.
    EXPECT_GE(seen, 8u);
    const std::string one = run(tool() + " list " + img.string() + " --event 4", &st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(one.find("event 4: no tree"), std::string::npos) << one;
}

TEST_F(SpeechTool, ListsTheNameCallFileAndRefusesWhatIsNot) {
    const fs::path f = member("0TEXT.cpk", cmtNameCallFileIdOf(3), "names.bin");
    int st = 0;
    const std::string out = run(tool() + " names " + f.string(), &st);
    ASSERT_EQ(st, 0) << out;
    EXPECT_NE(out.find("\n134 names\n"), std::string::npos) << out.substr(out.size() > 200 ? out.size() - 200 : 0);
    const fs::path junk = dir / "junk.bin";
    std::ofstream(junk) << "not a file of ours";
    // Refused input ends with status 1 and a message that names the cause. In the last row the
    // file is junk too, yet the message has to be about the event option.
    struct { std::string args, says; } bad[] = {
        {"list " + junk.string(), "not a phrase image"},
        {"names " + junk.string(), "not a name-call file"},
        {"list " + (dir / "missing").string(), "cannot read"},
        {"list " + junk.string() + " --event 190", "--event"},
    };
    for (const auto& b : bad) {
        const std::string o = run(tool() + " " + b.args, &st);
        EXPECT_EQ(st, 1) << b.args;
        EXPECT_NE(o.find(b.says), std::string::npos) << o;
    }
    // The comma runs the tool first and then yields the st it has just set; the inner parentheses
    // keep the macro from splitting the pair into two arguments. A missing argument gives 2,
    // unlike the 1 of a refused file.
    EXPECT_EQ((run(tool() + " list", &st), st), 2);
    EXPECT_EQ((run(tool() + " --help", &st), st), 0);
}

}  // namespace
