// qal-archive unpack, run as a program, on packed files built from the header's
// table and on the packed members of the sample disc the build writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

std::string tool(const char* name) { return std::string(QAL_BINARY_DIR) + "/" + name; }

int runStatus(const std::string& cmd) {
    int rc = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The tool run straight, without a shell between: the disc's passes run it once a member.
int runTool(std::vector<std::string> args) {
    args.insert(args.begin(), tool("qal-archive"));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int err = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int rc = 0;
    if (err != 0 || waitpid(pid, &rc, 0) != pid) return -1;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

Bytes readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void writeAll(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void putU32(Bytes& b, size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = (unsigned char)(v >> (8 * i));
}
unsigned getU32(const Bytes& b, size_t at) {
    return unsigned(b[at]) | unsigned(b[at + 1]) << 8 | unsigned(b[at + 2]) << 16 | unsigned(b[at + 3]) << 24;
}

// Header: byte 2 method, u32 stored size at 4, u32 unpacked size at 8, payload at 32.
Bytes packed(unsigned char method, unsigned stored, unsigned unpacked, const Bytes& payload) {
    Bytes b(32, 0);
    b[2] = method;
    putU32(b, 4, stored);
    putU32(b, 8, unpacked);
    for (unsigned char c : payload) b.push_back(c);
    return b;
}

Bytes deflated(const Bytes& d) {
    uLongf n = compressBound(uLong(d.size()));
    Bytes z(n);
    compress2(z.data(), &n, d.data(), uLong(d.size()), 9);
    z.resize(n);
    return z;
}

class UnpackTool : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qal-unpack-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(fs::exists(tool("qal-archive")));
    }
    void TearDown() override { fs::remove_all(dir); }
    int unpack(const Bytes& file, const char* name = "out.bin") {
        writeAll(dir / "in.pak", file);
        return runStatus(tool("qal-archive") + " unpack " + (dir / "in.pak").string() + " " + (dir / name).string());
    }
};

TEST_F(UnpackTool, ExpandsStoredAndZlibAndRefusesBadStreams) {
    Bytes data;
    for (int i = 0; i < 5000; ++i) data.push_back((unsigned char)("corner kick "[i % 12] + i / 1000));
    const Bytes z = deflated(data);
    const unsigned n = unsigned(data.size()), zn = unsigned(z.size());

    ASSERT_EQ(unpack(packed(1, zn, n, z)), 0);
    EXPECT_EQ(readAll(dir / "out.bin"), data);
    ASSERT_EQ(unpack(packed(0, n, 0, data)), 0);  // stored: the unpacked size is not read
    EXPECT_EQ(readAll(dir / "out.bin"), data);
    ASSERT_EQ(unpack(packed(7, 0, 99, {})), 0);   // any other method is stored; empty is fine
    EXPECT_TRUE(readAll(dir / "out.bin").empty());

    Bytes damaged = z;
    damaged[zn / 2] ^= 0x5a;
    Bytes oneMore = data;
    oneMore.push_back('!');
    const Bytes zMore = deflated(oneMore);
    Bytes cut = packed(1, zn, n, z);
    cut.resize(cut.size() - 9);
    struct { const char* what; Bytes file; } bad[] = {
        {"shorter than the header", Bytes(31, 0)},
        {"stored size past the end", packed(0, n + 1, 0, data)},
        {"zlib payload cut short", cut},
        {"zlib stream without its end", packed(1, zn - 9, n, Bytes(z.begin(), z.end() - 9))},
        {"damaged stream", packed(1, zn, n, damaged)},
        {"stream larger than the header says", packed(1, unsigned(zMore.size()), n, zMore)},
        {"stream shorter than the header says", packed(1, zn, n + 1, z)},
        {"not zlib at all", packed(1, n, n, data)},
    };
    int k = 0;
    for (auto& c : bad) {
        const std::string name = "bad" + std::to_string(k++);
        EXPECT_EQ(unpack(c.file, name.c_str()), 1) << c.what;
        EXPECT_FALSE(fs::exists(dir / name)) << c.what;
        EXPECT_FALSE(fs::exists(dir / (name + ".part"))) << c.what;
    }
    EXPECT_NE(runStatus(tool("qal-archive") + " unpack " + (dir / "missing").string() + " " + (dir / "x").string()), 0);
    EXPECT_NE(runStatus(tool("qal-archive") + " unpack " + (dir / "in.pak").string()), 0);
    EXPECT_FALSE(fs::exists(dir / "x"));
}

// The sample disc's packed members expand to what an independent reading of each header and zlib stream
// gives. The disc is the one the build writes; `everyOne` false takes the first member of each kind (its
// extension and packing method) in each archive, true every member. With `shards` above 1 the members of
// the full pass, in name order, are dealt into that many hands and hand `shard` is checked, so that the
// full pass runs as tests beside each other.
void roundTripSampleDisc(const fs::path& dir, bool everyOne, int shard = 0, int shards = 1) {
    const fs::path usr = fs::path(QAL_BINARY_DIR) / "disc/PSP_GAME/USRDIR";
    ASSERT_TRUE(fs::is_directory(usr)) << "no sample disc: build the project first";
    std::vector<fs::path> all;
    for (const auto& e : fs::directory_iterator(usr))
        if (e.path().extension() == ".cpk" && e.path().filename() != "OVER.cpk") all.push_back(e.path());  // overlay images are not packed
    std::sort(all.begin(), all.end());
    int archives = 0, checked = 0;
    std::set<std::string> kinds;
    size_t dealt = 0;
    for (const fs::path& a : all) {
        ++archives;
        const fs::path out = dir / ("x-" + a.stem().string());
        ASSERT_EQ(runTool({"extract", a.string(), out.string()}), 0) << a;
        std::vector<fs::path> members;
        for (const auto& m : fs::recursive_directory_iterator(out))
            if (m.is_regular_file()) members.push_back(m.path());
        std::sort(members.begin(), members.end());
        std::set<std::string> seen;
        for (const fs::path& path : members) {
            if (shards > 1 && int(dealt++ % size_t(shards)) != shard) continue;
            const fs::directory_entry m(path);
            const Bytes file = readAll(m.path());
            if (m.path().extension() == ".kit") continue;  // kit and part files are stored scrambled
            if (file.size() < 32 || (file[2] != 0 && file[2] != 1) || getU32(file, 4) != file.size() - 32) continue;
            const std::string kind = m.path().extension().string() + (file[2] == 1 ? " zlib" : " stored");
            if (!seen.insert(kind).second && !everyOne) continue;
            kinds.insert(kind);
            Bytes want(file.begin() + 32, file.end());
            if (file[2] == 1) {
                uLongf len = getU32(file, 8);
                Bytes d(len ? len : 1);
                ASSERT_EQ(uncompress(d.data(), &len, want.data(), uLong(want.size())), Z_OK) << m.path();
                d.resize(len);
                want = d;
            }
            const fs::path got = dir / "round.bin";
            ASSERT_EQ(runTool({"unpack", m.path().string(), got.string()}), 0) << m.path();
            EXPECT_EQ(readAll(got), want) << m.path();
            ++checked;
        }
    }
    EXPECT_GE(archives, 4);
    EXPECT_GE(kinds.size(), 2u);   // stored and zlib members at least
    if (shards == 1) EXPECT_GE(checked, archives);  // at least each archive's first member
    else EXPECT_GT(checked, 0) << "a hand of the full pass checks members";
}

TEST_F(UnpackTool, RoundTripsAPackedFileOfEachKindInEachArchiveOfTheSampleDisc) { roundTripSampleDisc(dir, false); }

// The full pass, in four hands, each a test of its own so that they run beside the others.
TEST_F(UnpackTool, RoundTripsEveryPackedFileOfTheSampleDiscHand1) { roundTripSampleDisc(dir, true, 0, 4); }
TEST_F(UnpackTool, RoundTripsEveryPackedFileOfTheSampleDiscHand2) { roundTripSampleDisc(dir, true, 1, 4); }
TEST_F(UnpackTool, RoundTripsEveryPackedFileOfTheSampleDiscHand3) { roundTripSampleDisc(dir, true, 2, 4); }
TEST_F(UnpackTool, RoundTripsEveryPackedFileOfTheSampleDiscHand4) { roundTripSampleDisc(dir, true, 3, 4); }

}  // namespace
