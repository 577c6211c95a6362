/*
 * Checks the console's file calls against real folders on the host. Each test gets a temporary
 * tree where three device names map to sibling folders, beside a fourth folder that the calls must
 * not reach. The tests act through the sceIo functions and confirm the effect with
 * std::filesystem, so a wrong return value and a wrong change on disk both show. Roots, the
 * current folder, descriptors and card settings are state of the io library, which the fixture
 * resets before and after each test. The card notification test also boots the kernel, because it
 * needs callbacks.
 */
#include "console/io.h"
#include "console/kernel.h"
#include "console/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives the whole file byte for byte. A missing file gives an empty string, so comparing with
// non-empty text also proves that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders and replaces earlier content. The stream is a temporary that closes
// at the end of the statement, so the data is on disk before the next console call looks for it.
void spit(const fs::path& p, const std::string& data) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
}

// Three device folders and a folder outside them all, fresh for each test.
class IoTest : public ::testing::Test {
protected:
    fs::path top, disc, card, host, outside;

    void SetUp() override {
        mem::init();
        // mkdtemp replaces the X characters in place, so this must be a writable array and the
        // path is valid only after the call.
        char tmpl[] = "/tmp/qal_io_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        top = tmpl;
        disc = top / "disc";
        card = top / "ms0";
        host = top / "host";
        outside = top / "outside";
        for (auto& d : {disc, card, host, outside}) fs::create_directories(d);
        // A marker file: a call that escapes its device folder would read, change or remove it,
        // and the tests can tell.
        spit(outside / "secret", "outside data");
        spit(disc / "PSP_GAME/USRDIR/DATA.BIN", "0123456789");
        // The reset comes before the roots, since it clears the settings that an earlier test left
        // behind. One root is named without its colon, and the paths that use it are still written
        // with one.
        io::reset();
        io::setRoot("disc0:", disc.string());
        io::setRoot("ms0:", card.string());
        io::setRoot("host0", host.string());
    }

    void TearDown() override {
        io::reset();
        // With an error code, a failed cleanup is ignored instead of throwing out of the fixture.
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    // Sorted, because the order in which a directory iterator gives its entries is unspecified.
    std::vector<std::string> outsideNames() {
        std::vector<std::string> n;
        for (auto& e : fs::directory_iterator(outside)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

TEST_F(IoTest, RefusesPathsThatLeaveTheirFolder) {
    // Three kinds of link that lead out: to a folder, to a file, and to a name that does not exist
    // yet. Through the last one a creating open would make a new file outside the card.
    fs::create_directory_symlink(outside, card / "linkdir");
    fs::create_symlink(outside / "secret", card / "linkfile");
    fs::create_symlink(outside / "made-by-link", card / "dangling");
    fs::create_directories(card / "PSP");
    ASSERT_EQ(sceIoChdir("ms0:/PSP"), 0);
    const std::string absolute = (outside / "secret").string();
    // A parent step is refused as such, not only when it climbs out: from ms0:/PSP the path
    // "PSP/../x" would stay inside the card and still has no host path. The backslash form shows
    // that both separators are split before the check.
    const char* cases[] = {
        "ms0:/..",           "ms0:../outside/secret", "ms0:/PSP/../../outside/secret",
        "ms0:\\..\\outside", "../outside/secret",     "PSP/../x",
        "ms0:/linkdir/secret", "ms0:/linkdir",         "ms0:/linkfile",
        "ms0:/dangling",     "host0:/../ms0",          absolute.c_str(),
    };
    // Every operation is tried on every path, since each could reach the disk by its own route.
    // Rename is tried with the path as source and as target, because either end could leave the
    // folder.
    for (const char* path : cases) {
        SCOPED_TRACE(path);
        EXPECT_LT(sceIoOpen(path, PSP_O_RDONLY, 0), 0);
        EXPECT_LT(sceIoOpen(path, PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC, 0777), 0);
        SceIoStat stat;
        EXPECT_LT(sceIoGetstat(path, &stat), 0);
        EXPECT_LT(sceIoDopen(path), 0);
        EXPECT_LT(sceIoMkdir(path, 0), 0);
        EXPECT_LT(sceIoRemove(path), 0);
        EXPECT_LT(sceIoRmdir(path), 0);
        EXPECT_LT(sceIoRename(path, "ms0:/renamed"), 0);
        EXPECT_LT(sceIoRename("ms0:/PSP", path), 0);
        // This compares text, not pointers, as one side is a std::string. The leading slash makes
        // the path start at the root of the current device, the card. It then fails because those
        // folders do not exist there, not because it was refused.
        if (path == absolute)  // a host path means a place inside the card
            EXPECT_EQ(io::hostPath(path).rfind(card.string() + "/", 0), 0u);
        else
            EXPECT_TRUE(io::hostPath(path).empty());
    }
    EXPECT_EQ(sceIoOpen("ms0:/../x", PSP_O_RDONLY, 0), SCE_ERROR_ERRNO_EACCES);
    EXPECT_EQ(sceIoOpen("ms0:/linkfile", PSP_O_RDONLY, 0), SCE_ERROR_ERRNO_EACCES);
    // Nothing outside was touched, and the refused links stay hidden in listings.
    EXPECT_EQ(outsideNames(), std::vector<std::string>{"secret"});
    EXPECT_EQ(slurp(outside / "secret"), "outside data");
    EXPECT_TRUE(fs::exists(card / "PSP"));
    SceUID d = sceIoDopen("ms0:/");
    ASSERT_GT(d, 0);
    // The three links were made in this same folder, so a listing that followed or showed them
    // would give more than the one name expected below.
    SceIoDirent e{};
    std::vector<std::string> names;
    while (sceIoDread(d, &e) > 0) names.push_back(e.d_name);
    sceIoDclose(d);
    EXPECT_EQ(names, std::vector<std::string>{"PSP"});
}

TEST_F(IoTest, LinksInsideTheFolderAreFollowed) {
    spit(card / "real/file.txt", "inside");
    fs::create_directory_symlink(card / "real", card / "alias");
    SceUID fd = sceIoOpen("ms0:/alias/file.txt", PSP_O_RDONLY, 0);
    ASSERT_GT(fd, 0);
    char buf[16] = {};
    // Six bytes arrive although 16 were asked for. The zeroed buffer supplies the terminator that
    // the string comparison needs.
    EXPECT_EQ(sceIoRead(fd, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "inside");
    EXPECT_EQ(sceIoClose(fd), 0);
}

// A pipe, a device or a link to one is refused at once: opening one would block
// the program or feed it without end. The test holds the pipe's other end open,
// so that an open which wrongly goes through does not hang the test.
TEST_F(IoTest, OnlyRegularFilesOpen) {
    const fs::path fifo = card / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Opening a pipe for both reading and writing does not wait for a partner on Linux, so this
    // end can be held before the console calls are tried.
    int peer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(peer, 0);
    fs::create_symlink(fifo, card / "alias");
    std::vector<std::string> paths = {"ms0:/pipe", "ms0:/alias"};
    // A character device (the host's null device) where the process may make one.
    if (::mknod((card / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) paths.push_back("ms0:/null");
    for (const std::string& p : paths) {
        SCOPED_TRACE(p);
        // The casts give the three values one common type, which the list needs for its type to be
        // deduced. The last combination would create or truncate a regular file.
        for (int flags : {int(PSP_O_RDONLY), int(PSP_O_RDWR), PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC}) {
            EXPECT_EQ(sceIoOpen(p.c_str(), flags, 0777), SCE_ERROR_ERRNO_EACCES) << flags;
            // A refused asynchronous open returns the error itself, so there is no descriptor and
            // no result left to collect.
            SceUID fd = sceIoOpenAsync(p.c_str(), flags, 0777);
            EXPECT_EQ(fd, SCE_ERROR_ERRNO_EACCES) << flags;
        }
    }
    ::close(peer);
    // The creating and truncating opens must not have replaced the pipe with a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo));
    // A regular file beside them still opens, and blocking reads work on it.
    spit(card / "plain", "abc");
    SceUID fd = sceIoOpen("ms0:/plain", PSP_O_RDONLY, 0);
    ASSERT_GT(fd, 0);
    char buf[8] = {};
    EXPECT_EQ(sceIoRead(fd, buf, sizeof buf), 3);
    sceIoClose(fd);
}

TEST_F(IoTest, PathFormsAndDevices) {
    spit(host / "a/b.txt", "host file");
    spit(card / "PSP/x.txt", "card file");
    // Both text files hold 9 bytes and the disc file 10, so the size tells which file was found.
    // The bare name DATA.BIN works without a change of folder, so after a reset the current folder
    // is PSP_GAME/USRDIR on the disc. The two card prefixes lead to the same folder.
    struct { const char* path; s64 size; } cases[] = {
        {"host0:/a/b.txt", 9},  {"host0:a/b.txt", 9},       {"host0:\\a\\b.txt", 9}, {"host0://a/./b.txt", 9},
        {"ms0:/PSP/x.txt", 9},  {"fatms0:/PSP/x.txt", 9},   {"DATA.BIN", 10},        {"disc0:/PSP_GAME/USRDIR/DATA.BIN", 10},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.path);
        SceIoStat stat{};
        ASSERT_EQ(sceIoGetstat(c.path, &stat), 0);
        EXPECT_EQ(stat.st_size, c.size);
        EXPECT_EQ(stat.st_mode & FIO_S_IFMT, FIO_S_IFREG);
    }
    // An unknown device and a missing file on a known device give different errors.
    EXPECT_EQ(sceIoOpen("nope0:/x", PSP_O_RDONLY, 0), SCE_KERNEL_ERROR_NODEV);
    EXPECT_EQ(sceIoOpen("host0:/missing", PSP_O_RDONLY, 0), SCE_ERROR_ERRNO_ENOENT);
    EXPECT_EQ(sceIoOpen(nullptr, PSP_O_RDONLY, 0), SCE_ERROR_ERRNO_EINVAL);
    // Relative paths follow the current folder; a leading separator means its device's root.
    ASSERT_EQ(sceIoChdir("host0:/"), 0);
    SceIoStat stat;
    EXPECT_EQ(sceIoGetstat("a/b.txt", &stat), 0);
    ASSERT_EQ(sceIoChdir("host0:/a"), 0);
    EXPECT_EQ(sceIoGetstat("b.txt", &stat), 0);
    // The current folder is host0:/a here, so without the rule for the leading separator this
    // would look for a/a/b.txt and fail.
    EXPECT_EQ(sceIoGetstat("/a/b.txt", &stat), 0);
    EXPECT_EQ(sceIoChdir("host0:/a/b.txt"), SCE_ERROR_ERRNO_ENOTDIR);
    EXPECT_EQ(sceIoChdir("host0:/zz"), SCE_ERROR_ERRNO_ENOENT);
    EXPECT_EQ(io::hostPath("host0:/a/b.txt"), host.string() + "/a/b.txt");
}

TEST_F(IoTest, ReadWriteSeek) {
    SceUID fd = sceIoOpen("ms0:/f.bin", PSP_O_WRONLY | PSP_O_CREAT | PSP_O_TRUNC, 0777);
    ASSERT_GT(fd, 0);
    EXPECT_EQ(sceIoWrite(fd, "hello world", 11), 11);
    char buf[32] = {};
    EXPECT_EQ(sceIoRead(fd, buf, 4), SCE_ERROR_ERRNO_EBADF);  // opened write-only
    EXPECT_EQ(sceIoClose(fd), 0);
    EXPECT_EQ(slurp(card / "f.bin"), "hello world");

    fd = sceIoOpen("ms0:/f.bin", PSP_O_RDONLY, 0);
    ASSERT_GT(fd, 0);
    EXPECT_EQ(sceIoRead(fd, buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
    // A seek by 0 from the current place reports the position. The next seek counts from the end:
    // 11 - 5 = 6, where "world" starts, so a read of 32 bytes gives the 5 that are left.
    EXPECT_EQ(sceIoLseek(fd, 0, PSP_SEEK_CUR), 5);
    EXPECT_EQ(sceIoLseek(fd, -5, PSP_SEEK_END), 6);
    EXPECT_EQ(sceIoRead(fd, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(sceIoRead(fd, buf, sizeof buf), 0);  // at the end
    EXPECT_EQ(sceIoLseek32(fd, 1, PSP_SEEK_SET), 1);
    EXPECT_EQ(sceIoLseek(fd, -2, PSP_SEEK_SET), SCE_ERROR_ERRNO_EINVAL);
    EXPECT_EQ(sceIoLseek(fd, 0, 7), SCE_ERROR_ERRNO_EINVAL);
    EXPECT_EQ(sceIoRead(fd, nullptr, 4), SCE_ERROR_ERRNO_EINVAL);
    EXPECT_EQ(sceIoWrite(fd, "x", 1), SCE_ERROR_ERRNO_EBADF);  // opened read-only
    EXPECT_EQ(sceIoClose(fd), 0);

    // Append mode writes at the end without a seek: the file grows from 11 to 12 bytes and its
    // start stays as it was.
    fd = sceIoOpen("ms0:/f.bin", PSP_O_WRONLY | PSP_O_APPEND, 0);
    ASSERT_GT(fd, 0);
    EXPECT_EQ(sceIoWrite(fd, "!", 1), 1);
    EXPECT_EQ(sceIoClose(fd), 0);
    EXPECT_EQ(slurp(card / "f.bin"), "hello world!");
    EXPECT_EQ(sceIoOpen("ms0:/f.bin", PSP_O_WRONLY | PSP_O_CREAT | PSP_O_EXCL, 0), SCE_ERROR_ERRNO_EEXIST);
    EXPECT_EQ(sceIoOpen("ms0:/", PSP_O_RDONLY, 0), SCE_ERROR_ERRNO_EISDIR);
    EXPECT_EQ(sceIoOpen("ms0:/f.bin", 0, 0), SCE_ERROR_ERRNO_EINVAL);

    // Descriptors that are not open.
    for (SceUID bad : {0, -1, 2, 999, fd}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(sceIoRead(bad, buf, 1), SCE_KERNEL_ERROR_BADF);
        EXPECT_EQ(sceIoLseek(bad, 0, PSP_SEEK_SET), SCE_KERNEL_ERROR_BADF);
        EXPECT_EQ(sceIoClose(bad), SCE_KERNEL_ERROR_BADF);
        EXPECT_EQ(sceIoDread(bad, nullptr), SCE_KERNEL_ERROR_BADF);
        SceOff res;
        EXPECT_EQ(sceIoWaitAsync(bad, &res), SCE_KERNEL_ERROR_BADF);
    }
}

TEST_F(IoTest, DescriptorTableHasALimitAndReusesSlots) {
    std::vector<SceUID> fds;
    SceUID fd;
    while ((fd = sceIoOpen("DATA.BIN", PSP_O_RDONLY, 0)) > 0) fds.push_back(fd);
    EXPECT_EQ(fd, SCE_ERROR_ERRNO_EMFILE);
    EXPECT_GE(fds.size(), 32u);
    // The table is full at this point, so the slot freed here is the one free slot and the next
    // open must return the same number.
    SceUID freed = fds[5];
    EXPECT_EQ(sceIoClose(freed), 0);
    EXPECT_EQ(sceIoOpen("DATA.BIN", PSP_O_RDONLY, 0), freed);
}

TEST_F(IoTest, DiscIsReadOnly) {
    EXPECT_EQ(sceIoOpen("disc0:/PSP_GAME/USRDIR/DATA.BIN", PSP_O_RDWR, 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoOpen("disc0:/new", PSP_O_WRONLY | PSP_O_CREAT, 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoMkdir("disc0:/D", 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoRemove("disc0:/PSP_GAME/USRDIR/DATA.BIN"), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(slurp(disc / "PSP_GAME/USRDIR/DATA.BIN"), "0123456789");
    EXPECT_FALSE(fs::exists(disc / "new"));
    // host0: laid read-only over a folder refuses every change but reads.
    spit(host / "h.txt", "host");
    // The flag can be switched while the device is in use. After it is lifted below, the same
    // creating open that failed here succeeds, so the flag alone was the reason.
    io::setReadOnly("host0:", true);
    EXPECT_EQ(sceIoOpen("host0:/h.txt", PSP_O_WRONLY, 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoOpen("host0:/n", PSP_O_WRONLY | PSP_O_CREAT, 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoRemove("host0:/h.txt"), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoMkdir("host0:/D", 0), SCE_ERROR_ERRNO_EROFS);
    SceUID fd = sceIoOpen("host0:/h.txt", PSP_O_RDONLY, 0);
    EXPECT_GT(fd, 0);
    sceIoClose(fd);
    io::setReadOnly("host0:", false);
    fd = sceIoOpen("host0:/n", PSP_O_WRONLY | PSP_O_CREAT, 0);
    EXPECT_GT(fd, 0);
    sceIoClose(fd);
    EXPECT_TRUE(fs::exists(host / "n"));
}

TEST_F(IoTest, ListsSortedWithDotEntriesBelowTheRoot) {
    spit(card / "PSP/SAVEDATA/b.dat", "bb");
    spit(card / "PSP/SAVEDATA/a.dat", "a");
    fs::create_directories(card / "PSP/SAVEDATA/c");
    SceUID d = sceIoDopen("ms0:/PSP/SAVEDATA");
    ASSERT_GT(d, 0);
    struct { const char* name; int type; s64 size; } want[] = {
        {".", FIO_S_IFDIR, 0}, {"..", FIO_S_IFDIR, 0}, {"a.dat", FIO_S_IFREG, 1}, {"b.dat", FIO_S_IFREG, 2}, {"c", FIO_S_IFDIR, 0},
    };
    for (auto w : want) {
        SCOPED_TRACE(w.name);
        SceIoDirent e;
        // Filling the entry with 0xEE shows that the call writes each checked field itself.
        // Folders must report size 0, and the last byte of the 256-byte name must be cleared too.
        std::memset(&e, 0xEE, sizeof e);
        e.d_private = 0;
        ASSERT_EQ(sceIoDread(d, &e), 1);
        EXPECT_STREQ(e.d_name, w.name);
        EXPECT_EQ(e.d_stat.st_mode & FIO_S_IFMT, w.type);
        EXPECT_EQ(e.d_stat.st_size, w.size);
        EXPECT_EQ(e.d_name[255], 0);
        EXPECT_EQ(e.d_private, 0u);
    }
    SceIoDirent e{};
    EXPECT_EQ(sceIoDread(d, &e), 0);
    // Reading past the end keeps giving 0 rather than an error or a fresh start.
    EXPECT_EQ(sceIoDread(d, &e), 0);
    EXPECT_EQ(sceIoRead(d, &e, 4), SCE_ERROR_ERRNO_EBADF);
    // The plain close refuses a folder descriptor and leaves it open, which is why sceIoDclose
    // still succeeds on the next line.
    EXPECT_EQ(sceIoClose(d), SCE_ERROR_ERRNO_EBADF);
    EXPECT_EQ(sceIoDclose(d), 0);
    EXPECT_EQ(sceIoDclose(d), SCE_KERNEL_ERROR_BADF);

    SceUID fd = sceIoOpen("ms0:/PSP/SAVEDATA/a.dat", PSP_O_RDONLY, 0);
    EXPECT_EQ(sceIoDread(fd, &e), SCE_ERROR_ERRNO_EBADF);
    sceIoClose(fd);
    EXPECT_EQ(sceIoDopen("ms0:/PSP/SAVEDATA/a.dat"), SCE_ERROR_ERRNO_ENOTDIR);
    EXPECT_EQ(sceIoDopen("ms0:/PSP/NONE"), SCE_ERROR_ERRNO_ENOENT);

    d = sceIoDopen("ms0:");  // the root has no dot entries
    ASSERT_GT(d, 0);
    ASSERT_EQ(sceIoDread(d, &e), 1);
    EXPECT_STREQ(e.d_name, "PSP");
    EXPECT_EQ(sceIoDread(d, &e), 0);
    sceIoDclose(d);
}

TEST_F(IoTest, MakeFoldersAndChangeNames) {
    EXPECT_EQ(sceIoMkdir("ms0:/MUSIC", 0), 0);
    EXPECT_EQ(sceIoMkdir("ms0:/MUSIC", 0), SCE_ERROR_ERRNO_EEXIST);
    // The parent must exist; missing levels are not created along the way.
    EXPECT_EQ(sceIoMkdir("ms0:/NO/SUCH", 0), SCE_ERROR_ERRNO_ENOENT);
    SceIoStat stat{};
    ASSERT_EQ(sceIoGetstat("ms0:/MUSIC", &stat), 0);
    EXPECT_EQ(stat.st_mode & FIO_S_IFMT, FIO_S_IFDIR);
    EXPECT_EQ(stat.st_attr & FIO_SO_IFDIR, FIO_SO_IFDIR);
    EXPECT_GE(stat.st_mtime_.year, 2000);
    EXPECT_EQ(sceIoGetstat("ms0:/MUSIC", nullptr), SCE_ERROR_ERRNO_EINVAL);
    // The folder is usable from the host even though the console asked for mode 0.
    spit(card / "MUSIC/t.mp3", "x");
    EXPECT_EQ(sceIoRmdir("ms0:/MUSIC"), SCE_ERROR_ERRNO_ENOTEMPTY);
    EXPECT_EQ(sceIoRename("ms0:/MUSIC/t.mp3", "ms0:/MUSIC/u.mp3"), 0);
    spit(card / "MUSIC/v.mp3", "v");
    // Unlike a POSIX rename, this one does not replace an existing target. Both files survive:
    // v.mp3 keeps its text, and u.mp3 is still there to be removed further down.
    EXPECT_EQ(sceIoRename("ms0:/MUSIC/u.mp3", "ms0:/MUSIC/v.mp3"), SCE_ERROR_ERRNO_EEXIST);
    EXPECT_EQ(slurp(card / "MUSIC/v.mp3"), "v");
    EXPECT_EQ(sceIoRename("ms0:/MUSIC/u.mp3", "host0:/u.mp3"), SCE_ERROR_ERRNO_EXDEV);
    EXPECT_EQ(sceIoRemove("ms0:/MUSIC"), SCE_ERROR_ERRNO_EISDIR);
    EXPECT_EQ(sceIoRemove("ms0:/MUSIC/u.mp3"), 0);
    EXPECT_EQ(sceIoRemove("ms0:/MUSIC/v.mp3"), 0);
    EXPECT_EQ(sceIoRemove("ms0:/MUSIC/v.mp3"), SCE_ERROR_ERRNO_ENOENT);
    EXPECT_EQ(sceIoRmdir("ms0:/MUSIC"), 0);
    // The card is empty by now, so the refusal is about the root itself and not about its
    // contents.
    EXPECT_EQ(sceIoRmdir("ms0:/"), SCE_ERROR_ERRNO_EACCES);
    EXPECT_TRUE(fs::exists(card));
}

TEST_F(IoTest, AsynchronousFormsCompleteAtOnce) {
    spit(card / "song.bin", "abcdefgh");
    SceUID fd = sceIoOpenAsync("ms0:/song.bin", PSP_O_RDONLY, 0);
    ASSERT_GT(fd, 0);
    SceOff res = -7;
    // The open already returned the descriptor. The same number is also stored as its result, and
    // that has to be collected before the next operation can start.
    EXPECT_EQ(sceIoPollAsync(fd, &res), 0);
    EXPECT_EQ(res, fd);
    EXPECT_EQ(sceIoPollAsync(fd, &res), SCE_KERNEL_ERROR_NOASYNC);  // collected once

    char buf[8] = {};
    EXPECT_EQ(sceIoLseekAsync(fd, 2, PSP_SEEK_SET), 0);
    // The seek has finished, but its result is uncollected, so the descriptor counts as busy and
    // this read does not happen. Otherwise the next read would not start at position 2.
    EXPECT_EQ(sceIoReadAsync(fd, buf, 4), SCE_KERNEL_ERROR_ASYNC_BUSY);
    EXPECT_EQ(sceIoGetAsyncStat(fd, 0, &res), 0);
    EXPECT_EQ(res, 2);
    EXPECT_EQ(sceIoReadAsync(fd, buf, 4), 0);
    EXPECT_EQ(sceIoWaitAsyncCB(fd, &res), 0);
    EXPECT_EQ(res, 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    // The read of 4 bytes from position 2 ended at 6, so 2 of the 8 bytes are left.
    EXPECT_EQ(sceIoReadAsync(fd, buf, 8), 0);
    EXPECT_EQ(sceIoGetAsyncStat(fd, 1, &res), 0);
    EXPECT_EQ(res, 2);  // only the tail was left

    // A failing operation reports its error as the result.
    EXPECT_EQ(sceIoReadAsync(fd, nullptr, 8), 0);
    EXPECT_EQ(sceIoWaitAsync(fd, &res), 0);
    EXPECT_EQ(res, SCE_ERROR_ERRNO_EINVAL);

    // The descriptor stops working for reads at once, but its slot stays until the result of the
    // close is collected. Only then does waiting on it fail.
    EXPECT_EQ(sceIoCloseAsync(fd), 0);
    EXPECT_EQ(sceIoRead(fd, buf, 1), SCE_KERNEL_ERROR_BADF);
    EXPECT_EQ(sceIoWaitAsync(fd, &res), 0);
    EXPECT_EQ(res, 0);
    EXPECT_EQ(sceIoWaitAsync(fd, &res), SCE_KERNEL_ERROR_BADF);  // the slot is gone
    EXPECT_LT(sceIoOpenAsync("ms0:/none", PSP_O_RDONLY, 0), 0);
}

TEST_F(IoTest, FreeSpaceAndWriteProtection) {
    mem::reset();
    const u32 recAddr = mem::kUserBase + 0x100;
    // The input buffer holds the address of the record, not the record: the call reads this word
    // and writes the answer to that place in console memory.
    u32 in = recAddr;
    io::setCardSpace(64ull << 20, 100 * 1024);
    ASSERT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, &in, 4, nullptr, 0), 0);
    auto* rec = mem::ptr<SceIoFreeSpace>(recAddr);
    // A cluster is 64 sectors of 512 bytes, or 32768 bytes. 64 MB makes 2048 clusters, and 100 KB
    // makes 3.125, rounded down to 3.
    EXPECT_EQ(rec->totalClusters, 2048u);
    EXPECT_EQ(rec->freeClusters, 3u);
    EXPECT_EQ(rec->bytesPerSector, 512u);
    EXPECT_EQ(rec->sectorsPerCluster, 64u);
    EXPECT_EQ(rec->totalSectors, 2048u * 64);

    // The record must lie wholly in console memory.
    u32 bad[] = {0, 0x00010000, mem::kMainEnd - 8, mem::kMainEnd, mem::kEdramEnd - 4};
    for (u32 addr : bad) {
        SCOPED_TRACE(addr);
        EXPECT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, &addr, 4, nullptr, 0), SCE_ERROR_ERRNO_EINVAL);
    }
    EXPECT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, &in, 2, nullptr, 0), SCE_ERROR_ERRNO_EINVAL);
    EXPECT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_FREE_SPACE, nullptr, 4, nullptr, 0), SCE_ERROR_ERRNO_EINVAL);

    // Starts at 7 so that the 0 expected below must have been written by the call.
    u32 answer = 7;
    ASSERT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_WRITE_PROTECTED, nullptr, 0, &answer, 4), 0);
    EXPECT_EQ(answer, 0u);
    io::setCardWriteProtected(true);
    ASSERT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_WRITE_PROTECTED, nullptr, 0, &answer, 4), 0);
    EXPECT_EQ(answer, 1u);
    EXPECT_EQ(sceIoMkdir("ms0:/MUSIC", 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_EQ(sceIoOpen("ms0:/f", PSP_O_WRONLY | PSP_O_CREAT, 0), SCE_ERROR_ERRNO_EROFS);
    EXPECT_FALSE(fs::exists(card / "MUSIC"));
    EXPECT_EQ(sceIoDevctl("ms0:", 0x12345678, nullptr, 0, nullptr, 0), SCE_KERNEL_ERROR_UNSUP);
    EXPECT_EQ(sceIoDevctl("nope0:", IO_DEVCTL_MS_FREE_SPACE, &in, 4, nullptr, 0), SCE_KERNEL_ERROR_NODEV);

    // Other devices' controls go to their handler.
    io::setDevctlHandler("usbpspcm:", [](unsigned cmd, void*, int inlen, void*, int) { return int(cmd & 0xFF) + inlen; });
    // The handler's result comes back unchanged: the low byte of the command is 1 and the input is
    // 4 bytes long, which gives 5.
    EXPECT_EQ(sceIoDevctl("usbpspcm:", 0x03415001, &in, 4, nullptr, 0), 5);
}

// The arguments of the card notifications in the order they were delivered.
std::vector<int> gNotified;
int recordNotification(int, int arg, void*) {
    gNotified.push_back(arg);
    return 0;
}

// The kernel has to run before a callback can be created. Ejecting and inserting only mark the
// callback as notified; it runs later, at a point where the thread allows callbacks. The
// descriptor opened before the ejection fails while the card is out and works again once it is
// back.
TEST_F(IoTest, CardInsertAndEjectNotifyTheRegisteredCallback) {
    kernel::boot();
    gNotified.clear();
    SceUID cb = sceKernelCreateCallback("memory stick", recordNotification, nullptr);
    ASSERT_GT(cb, 0);
    ASSERT_EQ(sceIoDevctl("fatms0:", IO_DEVCTL_MS_REGISTER_CALLBACK, &cb, 4, nullptr, 0), 0);
    spit(card / "f", "x");
    SceUID fd = sceIoOpen("ms0:/f", PSP_O_RDONLY, 0);
    ASSERT_GT(fd, 0);

    io::setCardInserted(false);
    EXPECT_TRUE(gNotified.empty());  // callbacks wait for a callback point
    char c;
    EXPECT_EQ(sceIoRead(fd, &c, 1), SCE_ERROR_ERRNO_ENODEV);
    EXPECT_EQ(sceIoOpen("ms0:/f", PSP_O_RDONLY, 0), SCE_ERROR_ERRNO_ENODEV);
    u32 answer;
    // A query that would otherwise succeed also reports the missing card.
    EXPECT_EQ(sceIoDevctl("ms0:", IO_DEVCTL_MS_WRITE_PROTECTED, nullptr, 0, &answer, 4), SCE_ERROR_ERRNO_ENODEV);
    sceKernelCheckCallback();
    EXPECT_EQ(gNotified, std::vector<int>{IO_MS_EJECTED});

    io::setCardInserted(true);
    SceOff res;
    EXPECT_EQ(sceIoLseekAsync(fd, 0, PSP_SEEK_SET), 0);
    EXPECT_EQ(sceIoWaitAsyncCB(fd, &res), 0);  // runs the pending callback
    EXPECT_EQ(gNotified, (std::vector<int>{IO_MS_EJECTED, IO_MS_INSERTED}));
    EXPECT_EQ(sceIoRead(fd, &c, 1), 1);

    ASSERT_EQ(sceIoDevctl("fatms0:", IO_DEVCTL_MS_UNREGISTER_CALLBACK, &cb, 4, nullptr, 0), 0);
    // The callback was unregistered, so this second round must leave the count at 2 even after a
    // callback point.
    io::setCardInserted(false);
    io::setCardInserted(true);
    sceKernelCheckCallback();
    EXPECT_EQ(gNotified.size(), 2u);
    kernel::halt();
}

}  // namespace
