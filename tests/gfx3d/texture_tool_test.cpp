// qal-tex run as a program over the sample texture files: the pictures it
// dumps are the writer's input, and bad files leave nothing behind.
#include "packed_writer.h"
#include "texture_samples.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string tool() { return std::string(QAL_BINARY_DIR) + "/qal-tex"; }

int run(const std::string& args) {
    // The arguments go to the shell unquoted, so a path with a space in it would be split in two.
    // Output is dropped and only the exit code counts.
    const int rc = std::system((tool() + " " + args + " >/dev/null 2>&1").c_str());
    // std::system returns a wait status, not the exit code: an exit with 2 has to be unpacked to
    // give 2. A tool killed by a signal gives -1, which matches none of the codes the tests
    // expect.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The temporary stream is closed at the end of the statement, so the whole file is on disk before
// the tool starts. An empty vector still creates the file, with no bytes in it.
void put(const fs::path& p, const std::vector<u8>& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The largest difference in any one of the four bytes: 0x102030 against 0x102838 gives 8. Callers
// mask out alpha when it must not count.
int channelGap(u32 a, u32 b) {
    int worst = 0;
    for (int s = 0; s < 32; s += 8) worst = std::max(worst, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
    return worst;
}

// The GE's reading of a four-colour DXT1 block.
u32 dxt1(const std::vector<u8>& blocks, int w, int x, int y) {
    // A block covers 4 x 4 pixels in 8 bytes, in rows of w / 4 blocks. With w = 32, pixel (5, 9)
    // is in block 2 * 8 + 1 = 17, at byte 136.
    const u8* b = &blocks[size_t((y / 4) * (w / 4) + x / 4) * 8];
    // Red is in the low bits. The top bits are repeated below the value so that full scale stays
    // full scale: 31 becomes 248 | 7 = 255.
    auto e = [](u32 c) {
        const u32 r = c & 31, g = c >> 5 & 63, bl = c >> 11 & 31;
        return (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (bl << 3 | bl >> 2) << 16 | 0xFF000000u;
    };
    // The index bits come first and the two colours after them, the reverse of the usual DXT1
    // order.
    const u32 bits = rdU32(b), c0 = e(rdU16(b + 4)), c1 = e(rdU16(b + 6));
    // Two bits a pixel, row by row from the low end: (1, 2) within a block is at bit 2 * (2 * 4 +
    // 1) = 18.
    const u32 i = bits >> (2 * ((y & 3) * 4 + (x & 3))) & 3;
    auto mix = [&](u32 wa, u32 wb) {
        u32 o = 0xFF000000u;
        // The division comes before the shift, so each channel is cut to a whole number by itself:
        // 255 and 0 mix to 170 or 85.
        for (int s = 0; s < 24; s += 8) o |= ((c0 >> s & 0xFF) * wa + (c1 >> s & 0xFF) * wb) / 3 << s;
        return o;
    };
    // c0 and c1 are not compared, so only blocks of the four-colour mode come out right.
    return i == 0 ? c0 : i == 1 ? c1 : i == 2 ? mix(2, 1) : mix(1, 2);
}

class TextureTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/qal-textool-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(fs::exists(tool())) << "build the qal-tex target first";
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(TextureTool, DumpsTheSamplesAsTheirInput) {
    put(dir / "set.bin", packw::packZlib(texw::sampleSetFile()));
    ASSERT_EQ(run("dump " + (dir / "set.bin").string() + " " + (dir / "set").string()), 0);
    const std::vector<texw::Sample> members = texw::sampleSetMembers();
    int pictures = 0;
    for (size_t slot = 0; slot < members.size(); ++slot) {
        const texw::Sample& m = members[slot];
        // A member of kind 0 has no picture, but its slot still counts in the file names of those
        // after it.
        if (!m.kind) continue;
        // extraLevels leaves out the base picture, hence the <=.
        for (int k = 0; k <= m.extraLevels; ++k) {
            SCOPED_TRACE(m.name + " level " + std::to_string(k));
            // Slot 2 with id 40 gives "2-40" for the base picture and "2-40-l1" for the first
            // smaller level.
            std::string name = std::to_string(slot) + "-" + std::to_string(m.id) + (k ? "-l" + std::to_string(k) : "");
            texw::Picture got;
            ASSERT_TRUE(texw::readPng((dir / "set" / (name + ".png")).string(), &got));
            const texw::Picture want = texw::levelOf(m.picture, k);
            ASSERT_EQ(got.w, want.w);
            ASSERT_EQ(got.h, want.h);
            ++pictures;
            for (int y = 0; y < want.h; ++y)
                for (int x = 0; x < want.w; ++x) {
                    const u32 a = want.at(x, y), b = got.at(x, y);
                    // The other kinds must come back exactly. Dropping the low three bits of a
                    // channel loses at most 7, which sets the tolerance for 5551.
                    if (m.kind != texw::k5551) {
                        ASSERT_EQ(a, b) << x << "," << y;
                    } else {
                        // 5 bits a channel and one alpha bit.
                        ASSERT_LE(channelGap(a & 0xFFFFFF, b & 0xFFFFFF), 7) << x << "," << y;
                        // The one alpha bit is set from the upper half of the range: 127 gives 0
                        // and 128 gives 255.
                        ASSERT_EQ(b >> 24, (a >> 24) >= 128 ? 255u : 0u) << x << "," << y;
                    }
                }
        }
    }
    // A fixed count, so that samples missing from the list cannot let the loop pass with less
    // work. The file count below then rules out extra pictures.
    EXPECT_EQ(pictures, 13);
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "set")) files += e.path().extension() == ".png";
    EXPECT_EQ(files, pictures);

    // A lone block has no slot, so its picture is named by the id alone. Its pixels are compared
    // with the decoded blocks, not with a source picture.
    const texw::Sample block = texw::sampleBlock();
    put(dir / "block.bin", block.bytes());
    ASSERT_EQ(run("dump " + (dir / "block.bin").string() + " " + (dir / "block").string()), 0);
    texw::Picture got;
    ASSERT_TRUE(texw::readPng((dir / "block" / (std::to_string(block.id) + ".png")).string(), &got));
    ASSERT_EQ(got.w, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(got.at(x, y), dxt1(block.blocks, 32, x, y)) << x << "," << y;
}

TEST_F(TextureTool, MakesABlockFromAPicture) {
    texw::Picture p;
    p.w = 16;
    p.h = 8;
    p.rgba.resize(16 * 8 * 4);
    // Red steps by 16 a column and green by 32 a row, so no two pixels are equal and any misplaced
    // one shows.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) p.set(x, y, u32(x * 16) | u32(y * 32) << 8 | u32((x + y) % 3 * 100) << 16 | 0xFF000000u);
    ASSERT_TRUE(texw::writePng((dir / "in.png").string(), p));
    const std::string in = (dir / "in.png").string(), out = (dir / "t.bin").string();
    // --levels counts the levels beyond the base: 1 gives the 16 x 8 picture and one of half size,
    // both dumped below.
    ASSERT_EQ(run("make 8888 " + in + " " + out + " --id 77 --levels 1 --packed"), 0);
    ASSERT_EQ(run("dump " + out + " " + (dir / "d").string()), 0);
    texw::Picture got;
    ASSERT_TRUE(texw::readPng((dir / "d" / "77.png").string(), &got));
    EXPECT_EQ(got.rgba, p.rgba);
    ASSERT_TRUE(texw::readPng((dir / "d" / "77-l1.png").string(), &got));
    EXPECT_EQ(got.rgba, texw::levelOf(p, 1).rgba);
    // 128 colours do not fit a 4-bit palette: an error and no file.
    EXPECT_NE(run("make t4 " + in + " " + (dir / "no.bin").string()), 0);
    EXPECT_FALSE(fs::exists(dir / "no.bin"));
    EXPECT_NE(run("make dxt9 " + in + " " + (dir / "no.bin").string()), 0);
}

TEST_F(TextureTool, BadFilesLeaveNothingBehind) {
    std::vector<u8> set = texw::sampleSetFile();
    std::vector<u8> cut(set.begin(), set.begin() + std::ptrdiff_t(set.size() / 2));   // members past the end
    put(dir / "cut.bin", cut);
    EXPECT_EQ(run("dump " + (dir / "cut.bin").string() + " " + (dir / "out").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
    // One member whose total runs past the file.
    const u32 firstMember = rdU32(&set[rdU32(&set[4])]);
    // Offset 8 is the total size, the same field as b[8] in the header test below.
    wrU32(&set[firstMember + 8], 0x7FFFFFFF);
    put(dir / "bad.bin", set);
    // The folder exists beforehand and the rest of the set is intact, so finding it empty shows
    // that one bad member stops the whole dump.
    fs::create_directories(dir / "kept");
    EXPECT_EQ(run("dump " + (dir / "bad.bin").string() + " " + (dir / "kept").string()), 1);
    EXPECT_TRUE(fs::is_empty(dir / "kept"));
    put(dir / "junk.bin", std::vector<u8>(5, 1));
    EXPECT_EQ(run("info " + (dir / "junk.bin").string()), 1);
    // an empty file is a short file: no bytes are read from it
    put(dir / "empty.bin", {});
    EXPECT_EQ(run("info " + (dir / "empty.bin").string()), 1);
    EXPECT_EQ(run("dump " + (dir / "empty.bin").string() + " " + (dir / "out").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_EQ(run("info " + (dir / "missing.bin").string()), 1);
    EXPECT_EQ(run("--help"), 0);
    // Wrong usage gives 2, apart from the 1 of a file that cannot be read.
    EXPECT_EQ(run("dump"), 2);
}

TEST_F(TextureTool, AHeaderLargerThanItsFileIsRefused) {
    // A 128-byte texture block whose header claims 32768 x 32768 8888 pixels.
    std::vector<u8> b(128, 0);
    auto put16 = [&](size_t o, u32 v) { b[o] = u8(v); b[o + 1] = u8(v >> 8); };
    put16(0, 0x7294); put16(2, 0x2985);   // magic
    b[4] = 1;
    // Equal to the real file size, so the total agrees with the file and only the picture size is
    // wrong.
    b[8] = 128;                            // total bytes
    b[12] = 7;                             // id
    b[16] = 64;                            // pixel offset
    // 32768 * 32768 * 4 is 2 to the 32nd, which wraps to 0 in 32 bits: a size worked out in a u32
    // would seem to fit.
    put16(20, 32768); put16(22, 32768);
    b[25] = 3; b[26] = 15; b[27] = 15;
    put(dir / "big.tex", b);
    const std::string file = (dir / "big.tex").string();
    EXPECT_EQ(run("info " + file), 1);
    EXPECT_EQ(run("dump " + file + " " + (dir / "out").string()), 1);
    EXPECT_FALSE(fs::exists(dir / "out"));
    const std::string err = (dir / "err.txt").string();
    // run() throws the error text away, so this call builds its own command and keeps stderr in a
    // file.
    const int rc = std::system((tool() + " info " + file + " 2>" + err).c_str());
    (void)rc;
    std::ifstream in(err);
    // Without the extra parentheses around the first iterator this would declare a function.
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("does not match its data"), std::string::npos) << said;
}
