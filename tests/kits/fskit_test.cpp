// The file-system kit over the file devices: binds, sizes, loads and their errors.
#include "kits/fskit/fskit.h"

#include "archive_writer.h"
#include "console/io.h"
#include "runtime/archive_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the file-system kit end to end against archives built on the spot in a temporary
// directory that is mounted as disc0:. A bind goes to a binder and stays busy until a server step
// opens the archive. A loader then takes one request, by id or by path, and its status is polled
// until the load completes or fails. Failures arrive as a status, an error code or a text
// collected by the callback. The fixture owns the work area and the table buffer, which must
// outlive the binds that use them.
const u32 kConfig[kFsCfgWords] = {0, 6, 6, 0, 2, 0, 6, 10, 256};

// Compressible data: a 17-byte phrase repeats, and the XOR with the block number makes each KB
// differ from the last. With seed 1, byte 1024 is phrase[1025 % 17 = 5] ^ 1.
std::vector<u8> text(std::size_t n, u32 seed) {
    std::vector<u8> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = u8("kick-off whistle "[(i + seed) % 17] ^ u8(i / 1024));
    return d;
}
std::vector<u8> noise(std::size_t n, u32 seed) {
    std::vector<u8> d(n);
    // The sequence depends on the seed alone, so a test can call noise again with the same
    // arguments to get the expected bytes. The top byte is used because the low bits of such a
    // generator repeat after short periods.
    for (auto& b : d) { seed = seed * 1664525u + 1013904223u; b = u8(seed >> 24); }
    return d;
}

std::vector<std::string> gErrors;
// Copies the text into a string, so the pointer needs to be valid only during the call.
void onError(void*, const char* t) { gErrors.push_back(t); }

class FsKit : public ::testing::Test {
protected:
    std::string dir;
    std::vector<u8> work;
    // Each bind of a test gets this one buffer. Binders that are open together therefore have to
    // hold archives with the same tables, as the tests below arrange.
    std::vector<u8> table = std::vector<u8>(16384);
    std::vector<CpkMemberIn> members;

    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qal-fskit-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        io::reset();
        io::setRoot("disc0:", dir);
        // The size comes from the same configuration that fsInit gets on the next line; the two
        // must change together.
        work.resize(fsWorkSize(kConfig));
        ASSERT_EQ(fsInit(kConfig, work.data(), u32(work.size())), 0);
        gErrors.clear();
        fsSetErrorCallback(onError, nullptr);
        // Id 2 is left out on purpose, as the tests use it for a member that does not exist.
        // Member 0 ends up compressed, while the noise of member 1 stays stored although
        // compression is asked for.
        members = {{0, "snd", "crowd.bin", text(70000, 1), true, ""},
                   {1, "snd", "tiny.bin", noise(100, 2), true, ""},
                   {3, "", "noise.bin", noise(80000, 3), true, ""}};
        write("A.cpk", cpkBuild(members));
    }
    void TearDown() override {
        // The kit is shut down while the work vector is still alive; the fixture's members are
        // destroyed only after TearDown.
        fsFinish();
        fsSetErrorCallback(nullptr, nullptr);
        io::setRoot("disc0:", "");
        fs::remove_all(dir);
    }
    void write(const std::string& rel, const std::vector<u8>& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and the kit can open it at once. A subdirectory in rel has to exist already.
        std::ofstream(fs::path(dir) / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Returns the binder even when the bind is expected to fail, so that the caller can read the
    // error from its bind id.
    FsBinder bound(const char* path, int expectStatus = kFsStatusComplete) {
        FsBinder b = fsBinderCreate();
        EXPECT_NE(b, 0);
        FsBindId id = fsBindCpk(b, path, table.data(), u32(table.size()));
        EXPECT_NE(id, 0);
        EXPECT_EQ(fsBindStatus(id), kFsStatusBusy);   // nothing happens before a server step
        fsServer();
        EXPECT_EQ(fsBindStatus(id), expectStatus) << path;
        return b;
    }
    // Loads and polls; the final status, with the bytes loaded.
    int load(FsBinder b, u32 id, u32 offset, u32 size, std::vector<u8>& out) {
        FsLoader l = fsLoaderCreate();
        EXPECT_NE(l, 0);
        // The filler shows up in a comparison if the kit reports more bytes than it wrote.
        out.assign(size, 0xCC);
        // Accepting a request says nothing about its success: even a load without a binder returns
        // 0 here and fails in the status.
        EXPECT_EQ(fsLoadById(l, b, id, offset, size, out.data()), 0);
        // No server step is needed before this, because asking for the status moves the load
        // forward.
        int st = fsLoaderStatus(l);
        // Cut to the reported count, so comparing vectors checks the length as well as the bytes.
        // The count has to be read before the loader is destroyed.
        out.resize(std::size_t(fsLoaderLoadedSize(l)));
        fsLoaderDestroy(l);
        return st;
    }
};

TEST_F(FsKit, BindSizesAndLoadsStoredAndCompressedMembers) {
    FsBinder b = bound("disc0:/A.cpk");
    EXPECT_EQ(fsBindIsOpen(fsBinderBind(b)), 1);
    EXPECT_EQ(fsFileSizeById(b, 0), 70000);    // the extract size of a compressed member
    EXPECT_EQ(fsFileSizeById(b, 1), 100);
    EXPECT_EQ(fsFileSizeById(b, 2), -1);
    // Paths match without regard to case, and the backslash in the load by path below counts as a
    // separator.
    EXPECT_EQ(fsFileSize(b, "SND/Crowd.bin"), 70000);
    // With binder 0 the path goes to the device itself and gives the size of the archive file.
    EXPECT_EQ(fsFileSize(0, "disc0:/A.cpk"), s64(fs::file_size(fs::path(dir) / "A.cpk")));
    std::vector<u8> out;
    // The buffer is the extract size rounded up to whole 2048-byte blocks: 70000 needs 35 of them,
    // which is 71680. In the same way 80000 needs 40, or 81920.
    ASSERT_EQ(load(b, 0, 0, 71680, out), kFsStatusComplete);
    EXPECT_EQ(out, members[0].data);
    ASSERT_EQ(load(b, 3, 0, 81920, out), kFsStatusComplete);
    EXPECT_EQ(out, members[2].data);
    // A stored member from an offset, bounded by the size asked and by its end.
    ASSERT_EQ(load(b, 1, 10, 50, out), kFsStatusComplete);
    EXPECT_EQ(out, std::vector<u8>(members[1].data.begin() + 10, members[1].data.begin() + 60));
    // Only 100 - 90 = 10 bytes are left, so a short load completes and is not an error.
    ASSERT_EQ(load(b, 1, 90, 2048, out), kFsStatusComplete);
    EXPECT_EQ(out.size(), 10u);
    // By path.
    FsLoader l = fsLoaderCreate();
    std::vector<u8> buf(2048);
    ASSERT_EQ(fsLoad(l, b, "snd\\TINY.BIN", 0, 2048, buf.data()), 0);
    fsServer();
    EXPECT_EQ(fsLoaderStatus(l), kFsStatusComplete);
    EXPECT_EQ(0, std::memcmp(buf.data(), members[1].data.data(), 100));
    fsLoaderDestroy(l);
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(FsKit, LoadErrorsCarryTheirTexts) {
    FsBinder b = bound("disc0:/A.cpk");
    std::vector<u8> out;
    // The rows lean on the fixture's members: id 0 is compressed and extracts to 70000 bytes, more
    // than the 60000 offered; id 2 is the gap; id 1 has 100 bytes, so offset 101 is the first but
    // one past its data.
    struct { u32 id, offset, size; const char* text; } cases[] = {
        {0, 16, 71680, "E2008082703:Can not load compressed data from nonzero offset."},
        {0, 0, 60000, "E2008082710:Buffer size is insufficient to decompress data."},
        {2, 0, 2048, "E2008072807:File not found."},
        {1, 101, 2048, "E2008072809:Offset is beyond the end of file."},
    };
    for (const auto& c : cases) {
        gErrors.clear();
        EXPECT_EQ(load(b, c.id, c.offset, c.size, out), kFsStatusError) << c.text;
        // One failure gives exactly one text, even though the status is polled and the loader
        // destroyed afterwards.
        ASSERT_EQ(gErrors.size(), 1u) << c.text;
        EXPECT_EQ(gErrors[0], c.text);
    }
    // No binder, or one without a bind.
    EXPECT_EQ(load(0, 0, 0, 2048, out), kFsStatusError);
    FsBinder empty = fsBinderCreate();
    EXPECT_EQ(load(empty, 0, 0, 2048, out), kFsStatusError);
}

TEST_F(FsKit, DamagedArchivesFailTheirMembers) {
    // The compressed member's header claims another size than the tables.
    std::vector<u8> bytes = cpkBuild(members);
    CpkHeader h;
    // The archive is opened with the runtime's own reader to find where member 0 lies, so the
    // damage follows the layout the writer chose.
    ASSERT_EQ(cpkOpenHeader(h, bytes.data(), 2048), kCpkHeaderOk);
    CpkArchive a;
    cpkInit(a, h);
    std::vector<u8> itoc(bytes.begin() + h.itocOffset, bytes.begin() + h.itocOffset + h.itocSize);
    ASSERT_TRUE(cpkOpenItoc(a, itoc.data(), u32(itoc.size())));
    CpkMember m;
    ASSERT_TRUE(cpkMemberById(a, 0, m));
    ASSERT_TRUE(m.compressed());
    std::vector<u8> bad = bytes;
    // The size field at byte 8 of the member goes from 70000 to 69999, while the tables keep
    // 70000.
    wrU32(&bad[m.offset + 8], rdU32(&bad[m.offset + 8]) - 1);
    write("B.cpk", bad);
    // A header size larger than the tables say, with room to expand into.
    bad = bytes;
    wrU32(&bad[m.offset + 8], rdU32(&bad[m.offset + 8]) + 16);
    write("C.cpk", bad);
    // The archive ends inside a member.
    bad.assign(bytes.begin(), bytes.begin() + m.offset + 100);
    write("D.cpk", bad);

    std::vector<u8> out;
    gErrors.clear();
    FsBinder b = bound("disc0:/B.cpk");
    EXPECT_EQ(load(b, 0, 0, 71680, out), kFsStatusError);
    fsBinderDestroy(b);
    b = bound("disc0:/C.cpk");
    // The claimed 70016 bytes fit easily into 73728, so the size check has to catch this one and
    // not the buffer limit.
    EXPECT_EQ(load(b, 0, 0, 71680 + 2048, out), kFsStatusError);
    fsBinderDestroy(b);
    b = bound("disc0:/D.cpk");
    EXPECT_EQ(load(b, 0, 0, 71680, out), kFsStatusError);
    fsBinderDestroy(b);
    // The list is not cleared between the three archives, so the texts are checked in the order of
    // the loads.
    ASSERT_EQ(gErrors.size(), 3u);
    EXPECT_EQ(gErrors[0], "E2008090502:Decoded size is incorrect.");
    EXPECT_EQ(gErrors[1], "E2008090502:Decoded size is incorrect.");
    EXPECT_EQ(gErrors[2], "E2008072806:Data lies outside the archive.");
}

TEST_F(FsKit, BindErrors) {
    write("junk.cpk", noise(5000, 9));
    std::vector<u8> small = table;
    std::vector<CpkMemberIn> many;
    // One byte for each of 3000 members keeps the file small while the id table outgrows the
    // buffer.
    for (u32 i = 0; i < 3000; ++i) many.push_back({i, "d", "f" + std::to_string(i), {u8(i)}, false, ""});
    CpkOptions noToc;
    noToc.toc = false;
    noToc.align = 1;
    write("big.cpk", cpkBuild(many, noToc));
    struct { const char* path; int code; } cases[] = {
        {"disc0:/none.cpk", kFsErrNotFound},
        {"disc0:/junk.cpk", kFsErrBadArchive},
        {"disc0:/big.cpk", kFsErrBadArchive},    // its id table does not fit 16 KB
    };
    for (const auto& c : cases) {
        // The last error is shared by the whole kit; clearing it proves that each row sets its own
        // code.
        fsClearLastError();
        FsBinder b = bound(c.path, kFsStatusError);
        // A failed bind keeps its id in the binder, which is how its error code can still be read.
        FsBindId id = fsBinderBind(b);
        EXPECT_EQ(fsBindErrorCode(id), c.code) << c.path;
        EXPECT_EQ(fsLastError(), c.code) << c.path;
        EXPECT_EQ(fsBindIsOpen(id), 0);
        EXPECT_EQ(fsFileSizeById(b, 0), -1);
        fsBinderDestroy(b);
    }
    // Forced into the error state.
    FsBinder b = bound("disc0:/A.cpk");
    FsBindId id = fsBinderBind(b);
    // The code passed in comes back unchanged, and a bind that was complete stops serving loads.
    fsBindSetError(id, 2);
    EXPECT_EQ(fsBindStatus(id), kFsStatusError);
    EXPECT_EQ(fsBindErrorCode(id), 2);
    std::vector<u8> out;
    EXPECT_EQ(load(b, 1, 0, 2048, out), kFsStatusError);
    // An open archive that goes away.
    FsBinder c = bound("disc0:/A.cpk");
    EXPECT_EQ(fsBindIsOpen(fsBinderBind(c)), 1);
    fs::remove(fs::path(dir) / "A.cpk");
    // The open check looks at the file again: it turns to 0 without a server step or a new bind.
    EXPECT_EQ(fsBindIsOpen(fsBinderBind(c)), 0);
}

TEST_F(FsKit, StopHoldsLoadsUntilResume) {
    FsBinder b = bound("disc0:/A.cpk");
    FsLoader l = fsLoaderCreate();
    std::vector<u8> buf(2048);
    ASSERT_EQ(fsLoadById(l, b, 1, 0, 2048, buf.data()), 0);
    EXPECT_EQ(fsLoadById(l, b, 1, 0, 2048, buf.data()), -1);   // one load at a time
    fsStopIo();
    // While stopped, neither the server step nor the status poll moves the load.
    fsServer();
    EXPECT_EQ(fsLoaderStatus(l), kFsStatusBusy);
    fsResumeIo();
    EXPECT_EQ(fsLoaderStatus(l), kFsStatusComplete);
    // The refused second request left the first one intact, and the count is the member's 100
    // bytes, not the 2048 asked for.
    EXPECT_EQ(fsLoaderLoadedSize(l), 100);
}

TEST_F(FsKit, FileListBinder) {
    fs::create_directories(fs::path(dir) / "loose");
    write("loose/a.bin", text(3000, 4));
    write("loose/b.bin", noise(10, 5));
    // Both line endings are mixed on purpose. Ids follow the order of the lines from 0, and the
    // final newline adds no empty entry, so id 2 is unknown.
    std::string list = "loose/a.bin\r\nloose/b.bin\n";
    write("files.txt", std::vector<u8>(list.begin(), list.end()));
    FsBinder b = fsBinderCreate();
    FsBindId id = fsBindFileList(b, "disc0:/files.txt", table.data(), u32(table.size()));
    fsServer();
    ASSERT_EQ(fsBindStatus(id), kFsStatusComplete);
    EXPECT_EQ(fsFileSizeById(b, 0), 3000);
    EXPECT_EQ(fsFileSizeById(b, 1), 10);
    EXPECT_EQ(fsFileSizeById(b, 2), -1);
    std::vector<u8> out;
    ASSERT_EQ(load(b, 1, 0, 2048, out), kFsStatusComplete);
    EXPECT_EQ(out, noise(10, 5));
}

TEST_F(FsKit, MemberChecksumsWhenCheckingIsOn) {
    CpkOptions o;
    o.checksums = true;
    o.itocCrcColumn = true;
    std::vector<u8> bytes = cpkBuild(members, o);
    std::vector<CpkWritten> placed;
    // The second build only reports where the members went; it relies on equal input giving an
    // equal layout.
    cpkBuild(members, o, &placed);
    std::vector<u8> bad = bytes;
    // XOR with a nonzero mask changes the byte whatever its value. The tables stay identical in
    // both archives.
    bad[placed[1].offset + 5] ^= 0x40;   // member 1, stored plain
    write("ok.cpk", bytes);
    write("bad.cpk", bad);
    std::vector<u8> out;
    FsBinder good = bound("disc0:/ok.cpk"), damaged = bound("disc0:/bad.cpk");
    EXPECT_EQ(load(damaged, 1, 0, 2048, out), kFsStatusComplete);   // not checked by default
    fsSetCheckCrc(true);
    gErrors.clear();
    EXPECT_EQ(load(good, 1, 0, 2048, out), kFsStatusComplete);
    EXPECT_EQ(load(good, 0, 0, 71680, out), kFsStatusComplete);
    EXPECT_EQ(load(damaged, 1, 0, 2048, out), kFsStatusError);
    // Switched off before the ASSERT below, which would leave the test on failure and skip this
    // line.
    fsSetCheckCrc(false);
    ASSERT_EQ(gErrors.size(), 1u);
    EXPECT_EQ(gErrors[0], "W2009040601:CRC check failure.");
}

TEST_F(FsKit, LimitsOfTheConfiguration) {
    std::vector<FsLoader> ls;
    for (int i = 0; i < 6; ++i) ls.push_back(fsLoaderCreate());
    for (FsLoader l : ls) EXPECT_NE(l, 0);
    // Six loaders are the limit under kConfig; the seventh request gets the null handle.
    EXPECT_EQ(fsLoaderCreate(), 0);
    std::vector<u8> tiny(16);
    EXPECT_EQ(fsInit(kConfig, tiny.data(), u32(tiny.size())), -1);
    EXPECT_EQ(fsInit(kConfig, nullptr, 1u << 20), -1);
}

}  // namespace
