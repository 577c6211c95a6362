// The save dialog: whole files with their checksum trailer, put in place only
// when every file of the save is whole; refused files leave the card alone.
#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility_savedata.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolder = "ms0:/PSP/SAVEDATA/TEST";

bool logged(const std::string& part) {
    for (const std::string& l : logCaptured())
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SaveDialog : public ::testing::Test {
protected:
    fs::path top, dir;
    void SetUp() override {
        mem::init();
        char tmpl[] = "/tmp/qal_save_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        top = tmpl;
        dir = top / "PSP/SAVEDATA/TEST";
        io::reset();
        io::setRoot("ms0:", top.string());
        savedlg::setFailAfterBytes(-1);
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        savedlg::setFailAfterBytes(-1);
        logCapture(false);
        io::reset();
        std::error_code ec;
        fs::remove_all(top, ec);
    }
    s32 save(const std::string& a, const std::string& b) {
        const SaveDlgFile files[2] = {{"A.BIN", a.data(), u32(a.size())}, {"B.BIN", b.data(), u32(b.size())}};
        return saveDlgWrite(kFolder, files, 2);
    }
    std::string read(const char* name, u32 plain = 0) {
        std::string buf(64, '\0');
        const s32 n = saveDlgRead(kFolder, name, buf.data(), 64, plain);
        return n < 0 ? "error " + std::to_string(n) : buf.substr(0, size_t(n));
    }
};

// The trailer as the card holds it: "QSV1", the payload's size, its CRC-32
// and the CRC's complement, all little-endian.
std::string withTrailer(const std::string& payload) {
    const u32 crc = u32(crc32(0, reinterpret_cast<const Bytef*>(payload.data()), uInt(payload.size())));
    std::string f = payload + "QSV1";
    for (u32 v : {u32(payload.size()), crc, ~crc})
        for (int i = 0; i < 4; ++i) f += char(v >> (8 * i) & 0xff);
    return f;
}

TEST_F(SaveDialog, AFileBuiltByHandReadsAndDamagedShortOrForeignFilesAreRefused) {
    fs::create_directories(dir);
    std::ofstream(dir / "A.BIN", std::ios::binary) << withTrailer("profile bytes");
    EXPECT_EQ(read("A.BIN"), "profile bytes");
    struct { const char* what; std::string bytes; } bad[] = {
        {"damaged", [] { std::string f = withTrailer("profile bytes"); f[3] ^= 1; return f; }()},
        {"short", "QSV1"},
        {"foreign", std::string(40, 'x')},
        {"cut", withTrailer("profile bytes").substr(0, 20)},
    };
    for (const auto& c : bad) {
        std::ofstream(dir / "B.BIN", std::ios::binary) << c.bytes;
        logClearCaptured();
        EXPECT_EQ(read("B.BIN"), "error " + std::to_string(SAVEDLG_ERR_DAMAGED)) << c.what;
        EXPECT_TRUE(logged("B.BIN refused")) << c.what;
        EXPECT_EQ(slurp(dir / "B.BIN"), c.bytes) << c.what;   // left on the card as it was
    }
    // a plain file of the one size the caller names is taken as it is
    std::ofstream(dir / "B.BIN", std::ios::binary) << "plain";
    EXPECT_EQ(read("B.BIN", 5), "plain");
    EXPECT_EQ(read("NONE.BIN"), "error " + std::to_string(SAVEDLG_ERR_NOT_FOUND));
}

TEST_F(SaveDialog, ASaveFailingHalfWayLeavesTheOldFilesReadable) {
    ASSERT_EQ(save("old a", "old b"), SAVEDLG_OK);
    EXPECT_EQ(slurp(dir / "A.BIN"), withTrailer("old a"));
    struct { const char* what; s64 failAfter; bool locked; u64 freeBytes; s32 result; } cases[] = {
        {"in the first file", 3, false, 1ull << 30, SAVEDLG_ERR_WRITE},
        {"in the second file", 30, false, 1ull << 30, SAVEDLG_ERR_WRITE},
        {"in a trailer", 25, false, 1ull << 30, SAVEDLG_ERR_WRITE},
        {"write-protected", -1, true, 1ull << 30, SAVEDLG_ERR_PROTECTED},
        {"full", -1, false, 0, SAVEDLG_ERR_FULL},
    };
    for (const auto& c : cases) {
        savedlg::setFailAfterBytes(c.failAfter);
        io::setCardWriteProtected(c.locked);
        io::setCardSpace(2ull << 30, c.freeBytes);
        EXPECT_EQ(save("new a, longer", "new b, longer"), c.result) << c.what;
        EXPECT_EQ(read("A.BIN"), "old a") << c.what;
        EXPECT_EQ(read("B.BIN"), "old b") << c.what;
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_TRUE(e.path().filename() == "A.BIN" || e.path().filename() == "B.BIN") << c.what << ": " << e.path();
    }
    savedlg::setFailAfterBytes(-1);
    io::setCardWriteProtected(false);
    io::setCardSpace(2ull << 30, 1ull << 30);
    EXPECT_EQ(save("new a", "new b"), SAVEDLG_OK);
    EXPECT_EQ(read("A.BIN"), "new a");
    EXPECT_EQ(read("B.BIN"), "new b");
}

TEST_F(SaveDialog, NamesStayInsideTheFolder) {
    const std::string d = "x";
    for (const char* name : std::initializer_list<const char*>{"../A.BIN", "a/b", "ms0:X", "", nullptr}) {
        const SaveDlgFile f{name, d.data(), 1};
        EXPECT_EQ(saveDlgWrite(kFolder, &f, 1), SAVEDLG_ERR_ARG) << (name ? name : "null");
    }
    EXPECT_FALSE(fs::exists(top / "PSP/SAVEDATA/A.BIN"));
}

}  // namespace
