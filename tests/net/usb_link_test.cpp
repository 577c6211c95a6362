// The USB link against a host on a local socket.
#include "console/kernel.h"
#include "console/usb.h"
#include "net/usb_link.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The host thread plays the computer on a Unix socket while the test thread moves the console side
// along with usblFrame. A test with a host goes in this order: serve, connect, buffer and mode,
// begin, then runToIdle.
struct UsbLink : ::testing::Test {
    std::string dir, path;
    int listener = -1;
    std::thread host;
    std::atomic<long> hostRead{0};

    void SetUp() override {
        char tmpl[] = "/tmp/qal-usb-XXXXXX";
        dir = ::mkdtemp(tmpl);
        path = dir + "/usb.sock";
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The terminator is not copied, but `a` was zeroed, so the path still ends in a zero byte.
        std::memcpy(a.sun_path, path.c_str(), path.size());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Listening before the test body runs lets the console connect at once; the connection
        // waits in the queue until the host thread accepts it.
        ASSERT_EQ(::listen(listener, 1), 0);
        kernel::Config c;
        c.realtime = true;
        kernel::boot(c);
        usb::setTimeout(5);
    }
    void TearDown() override {
        // The link stops first because the scripts end in a recv that returns when the console
        // closes its end. Joining the host before that would wait forever.
        usblStop();
        kernel::halt();
        if (host.joinable()) host.join();
        ::close(listener);
        ::unlink(path.c_str());
        ::rmdir(dir.c_str());
    }
    // The host: accepts, then runs `script` on the connection.
    void serve(std::function<void(int)> script) {
        // The script is copied into the thread because serve returns while the host still runs.
        // Whatever a script captures by reference must live until the join.
        host = std::thread([this, script] {
            int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) return;
            script(fd);
            ::close(fd);
        });
    }
    static void readN(int fd, size_t n, long* count) {
        std::vector<char> b(n);
        size_t got = 0;
        while (got < n) {
            // A stream may deliver the bytes in pieces, so recv is repeated. If the other end
            // closes early, `count` is left untouched and the short transfer shows up as a missing
            // total.
            ssize_t r = ::recv(fd, b.data() + got, n - got, 0);
            if (r <= 0) return;
            got += size_t(r);
        }
        *count += long(n);
    }
    void connect() {
        usb::setSocket(path);
        usblStartDefault(nullptr);
        // Up to 100 rounds of 10 ms, about a second in all.
        for (int i = 0; i < 100 && !usblIsConnected(); ++i) usblFrame(), sceKernelDelayThread(10000);
        ASSERT_TRUE(usblIsConnected());
    }
    // The host announces `size` bytes and sends `blocks` blocks of ones; the
    // console receives into one block.
    std::vector<u8> receive(u32 size, int blocks) {
        serve([size, blocks](int fd) {
            // The header is 16 bytes: the letters from 0, the announced size at 8 and zeros
            // elsewhere.
            u8 h[16] = {'T', 'Q', 'P', 'S', 'P'};
            std::memcpy(h + 8, &size, 4);
            ::send(fd, h, 16, MSG_NOSIGNAL);
            std::vector<char> block(kUsbBlock, 1);
            for (int b = 0; b < blocks; ++b) ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
            // Waiting here keeps the connection open until the console closes it; closing right
            // after the last block could end the link in the middle of the transfer.
            char c;
            (void)!::recv(fd, &c, 1, 0);
        });
        connect();
        std::vector<u8> buf(kUsbBlock, 0);
        // Buffer and mode come before the begin, since both setters are ignored while a transfer
        // runs.
        usblSetBuffer(buf.data(), u32(buf.size()));
        usblSetMode(1);
        EXPECT_EQ(usblBeginTransfer(), 1);
        runToIdle();
        return buf;
    }
    void runToIdle() {
        // 500 rounds of 5 ms give a transfer at least 2.5 seconds, after which the test fails
        // instead of hanging.
        for (int i = 0; i < 500; ++i) {
            usblFrame();
            sceKernelDelayThread(5000);
            if (usblIsIdle()) return;
        }
        FAIL() << "the transfer never ended";
    }
};

TEST_F(UsbLink, ABeginWithoutAHostDoesNothing) {
    usb::setSocket("");
    usblStartDefault(nullptr);
    std::vector<u8> buf(kUsbBlock);
    usblSetBuffer(buf.data(), 10);
    usblSetMode(2);
    // With no connection the begin is refused even though buffer and mode are set, and the link
    // stays idle.
    EXPECT_EQ(usblBeginTransfer(), 0);
    EXPECT_EQ(usblIsIdle(), 1);
    EXPECT_EQ(usblConnectionWord(), -1);
}

TEST_F(UsbLink, AFiveThousandByteSendIsAHeaderTwoBlocksAndAnAnswer) {
    long got = 0;
    serve([&](int fd) {
        readN(fd, 16 + 2 * kUsbBlock, &got);
        std::vector<char> answer(kUsbBlock, 'A');
        ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        char c;
        (void)!::recv(fd, &c, 1, 0);
    });
    connect();
    // Two full blocks are needed because 5000 bytes go out rounded up to whole blocks.
    std::vector<u8> buf(2 * kUsbBlock, 7);
    usblSetBuffer(buf.data(), 5000);
    usblSetMode(2);
    ASSERT_EQ(usblBeginTransfer(), 1);
    usblSetMode(1);                 // ignored while a transfer runs
    usblSetBuffer(nullptr, 1);      // likewise
    runToIdle();
    // The count is in whole blocks, not the 5000 bytes asked for, and the answer is not added to
    // it.
    EXPECT_EQ(usblBytesDone(), u32(2 * kUsbBlock));
    EXPECT_EQ(usblHasError(), 0);
    EXPECT_EQ(buf[0], 'A');  // the answer lands at the start of the buffer
    usblStop();
    // After the join `got` can be read without racing the host thread.
    host.join();
    EXPECT_EQ(got, 16 + 2 * kUsbBlock);
}

TEST_F(UsbLink, AnEmptyReceiveStillReadsOneBlock) {
    std::vector<u8> buf = receive(0, 1);
    EXPECT_EQ(usblTransferSize(), 0u);
    EXPECT_EQ(usblBytesDone(), u32(kUsbBlock));
    EXPECT_EQ(buf[0], 1);
}

// A one-block buffer with guard bytes behind it: what the host announces is
// taken only when its whole blocks fit, counted without 32-bit wrap.
TEST_F(UsbLink, AnnouncedSizesAreBoundedByTheBuffer) {
    // One byte more than a block already needs two. Rounded up in 32 bits, 0xFFFFF001 and
    // 0xFFFFFFFF would wrap to 0 and seem to fit.
    struct { u32 size; bool taken; } cases[] = {
        {0, true}, {u32(kUsbBlock), true}, {u32(kUsbBlock) + 1, false},
        {0xFFFFF000u, false}, {0xFFFFF001u, false}, {0xFFFFFFFFu, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.size);
        serve([size = c.size](int fd) {
            u8 h[16] = {'T', 'Q', 'P', 'S', 'P'};
            std::memcpy(h + 8, &size, 4);
            ::send(fd, h, 16, MSG_NOSIGNAL);
            std::vector<char> block(kUsbBlock, 1);
            // Three blocks are sent whatever was announced, so a console that accepted too much
            // would have data to write over the guard bytes.
            for (int b = 0; b < 3; ++b) ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
            char ch;
            (void)!::recv(fd, &ch, 1, 0);
        });
        connect();
        std::vector<u8> buf(3 * kUsbBlock, 0xEE);
        // Only the first of the three blocks is declared; the other two are the guard.
        usblSetBuffer(buf.data(), u32(kUsbBlock));
        usblSetMode(1);
        ASSERT_EQ(usblBeginTransfer(), 1);
        runToIdle();
        EXPECT_EQ(usblHasError(), c.taken ? 0 : 1);
        EXPECT_EQ(usblBytesDone(), c.taken ? u32(kUsbBlock) : 0u);
        EXPECT_EQ(buf[0], c.taken ? 1 : 0xEE);
        for (size_t i = kUsbBlock; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xEE) << "guard byte " << i;
        usblStop();
        // `host` must be joined before the next round assigns a new thread to it, because
        // assigning to a joinable std::thread ends the program.
        host.join();
    }
}

// A buffer size whose whole blocks pass 32 bits sets no buffer, so no
// transfer starts on it.
TEST_F(UsbLink, BufferSizesBeyondTheLargestWholeBlockSetNoBuffer) {
    serve([](int fd) {
        char ch;
        (void)!::recv(fd, &ch, 1, 0);
    });
    connect();
    std::vector<u8> buf(kUsbBlock);
    // 0xFFFFF000 is already a whole number of blocks, while the next size up would round past the
    // largest 32-bit value.
    struct { u32 size; int begins; } cases[] = {
        {0, 1}, {0xFFFFF000u, 1}, {0xFFFFF001u, 0}, {0xFFFFFFFFu, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.size);
        usblSetBuffer(buf.data(), c.size);
        usblSetMode(2);
        EXPECT_EQ(usblBeginTransfer(), c.begins);
        if (c.begins) {
            // Cancelled at once because `buf` holds a single block, far less than the 0xFFFFF000
            // bytes claimed. Running to idle lets the next round's setters take effect.
            usblCancel();
            runToIdle();
        }
    }
}

TEST_F(UsbLink, AHeaderBeyondTheBufferIsRefused) {
    // Three blocks are announced for a one-block buffer and none is sent, so the refusal has to
    // come from the header alone.
    receive(3 * kUsbBlock, 0);
    EXPECT_EQ(usblHasError(), 1);
    EXPECT_EQ(usblBytesDone(), 0u);
}

}  // namespace
