// qal-usb-host: the PC end of the USB link, on a local socket.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Transfers one file to or from a single client over a local stream socket, then exits. Both
// directions use a 16-byte header with a tag and the true size, followed by data padded to whole
// blocks; after receiving, one more block goes back as the answer. Header and data pass through
// readAll and writeAll, which wait for the socket before each call, so a silent peer ends the run
// instead of blocking it.
constexpr int kBlock = 4096;
constexpr int kLimitMs = 30000;
// 67,108,864 bytes, applied to the file to send and to the size a client announces.
constexpr uint32_t kMaxSize = 64u << 20;

int usage(const char* why) {
    if (why) std::fprintf(stderr, "qal-usb-host: %s\n", why);
    std::fprintf(stderr,
                 "usage: qal-usb-host SOCKET send F | receive F\n"
                 "  Listens on the local socket SOCKET for one console (qal2010_psp --usb SOCKET).\n"
                 "  send F      the console receives F (--usb-receive)\n"
                 "  receive F   the console sends, F gets what it sent (--usb-send)\n"
                 "  Gives up after 30 seconds without progress; exits 1 on failure.\n");
    return 2;
}

// False on a timeout, on a poll error, or when only events other than ev were reported. The time
// limit starts afresh with each call, so a slow transfer that keeps moving is not cut off.
bool waitFd(int fd, short ev) {
    pollfd p{fd, ev, 0};
    return ::poll(&p, 1, kLimitMs) > 0 && (p.revents & ev);
}

bool readAll(int fd, void* d, size_t n) {
    size_t got = 0;
    while (got < n) {
        if (!waitFd(fd, POLLIN)) return false;
        ssize_t r = ::recv(fd, static_cast<char*>(d) + got, n - got, 0);
        // Zero means the peer closed the connection, which before n bytes is a failure.
        if (r <= 0) return false;
        got += size_t(r);
    }
    return true;
}

bool writeAll(int fd, const void* d, size_t n) {
    size_t put = 0;
    while (put < n) {
        if (!waitFd(fd, POLLOUT)) return false;
        // MSG_NOSIGNAL turns a vanished peer into an error return; otherwise SIGPIPE would by
        // default end the process without a message.
        ssize_t r = ::send(fd, static_cast<const char*>(d) + put, n - put, MSG_NOSIGNAL);
        if (r <= 0) return false;
        put += size_t(r);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The comma operator drops the 2 that usage returns, so asking for help exits with 0.
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return usage(nullptr), 0;
    if (argc != 4) return usage("three arguments");
    std::string path = argv[1], what = argv[2], file = argv[3];
    if (what != "send" && what != "receive") return usage("send or receive");
    sockaddr_un a{};
    // An equal length is refused too, which leaves at least one zero byte of the cleared address
    // as terminator.
    if (path.size() >= sizeof a.sun_path) return usage("the socket path is too long");
    std::vector<char> data;
    if (what == "send") {
        std::ifstream f(file, std::ios::binary);
        if (!f) return std::fprintf(stderr, "qal-usb-host: cannot read %s\n", file.c_str()), 1;
        data.assign(std::istreambuf_iterator<char>(f), {});
        if (data.size() > kMaxSize) return std::fprintf(stderr, "qal-usb-host: %s is too large\n", file.c_str()), 1;
    }
    int ls = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    ::unlink(path.c_str());
    // bind fails if the path already exists, which is why it is unlinked just before.
    if (ls < 0 || ::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(ls, 1) < 0)
        return std::fprintf(stderr, "qal-usb-host: cannot listen on %s\n", path.c_str()), 1;
    std::printf("waiting on %s\n", path.c_str());
    // When stdout is a pipe it is fully buffered, and a script waiting for this line would not see
    // it yet.
    std::fflush(stdout);
    if (!waitFd(ls, POLLIN)) return std::fprintf(stderr, "qal-usb-host: no console came\n"), ::unlink(path.c_str()), 1;
    int fd = ::accept(ls, nullptr, nullptr);
    ::close(ls);
    ::unlink(path.c_str());
    if (fd < 0) return std::fprintf(stderr, "qal-usb-host: accept failed\n"), 1;

    unsigned char header[16] = {'T', 'Q', 'P', 'S', 'P'};
    if (what == "send") {
        // Taken before the padding, so the header carries the file's real length.
        uint32_t size = uint32_t(data.size());
        std::memcpy(header + 8, &size, 4);
        // Rounds up to whole blocks: 5000 bytes become 8192. An empty file still sends one block
        // of 4096.
        size_t padded = data.empty() ? kBlock : (data.size() + kBlock - 1) / kBlock * kBlock;
        data.resize(padded, 0);
        if (!writeAll(fd, header, 16) || !writeAll(fd, data.data(), data.size()))
            return std::fprintf(stderr, "qal-usb-host: the console went away\n"), 1;
        std::printf("sent %u bytes\n", size);
    } else {
        if (!readAll(fd, header, 16) || std::memcmp(header, "TQPSP", 5) != 0)
            return std::fprintf(stderr, "qal-usb-host: no header from the console\n"), 1;
        uint32_t size;
        std::memcpy(&size, header + 8, 4);
        // Checked before the buffer is sized, so the announced number cannot force a huge
        // allocation.
        if (size > kMaxSize) return std::fprintf(stderr, "qal-usb-host: the console announces %u bytes\n", size), 1;
        size_t padded = size == 0 ? kBlock : (size + kBlock - 1) / kBlock * kBlock;
        data.resize(padded);
        if (!readAll(fd, data.data(), padded)) return std::fprintf(stderr, "qal-usb-host: the data stopped\n"), 1;
        std::vector<char> answer(kBlock, 0);
        if (!writeAll(fd, answer.data(), answer.size())) return std::fprintf(stderr, "qal-usb-host: no answer sent\n"), 1;
        std::string tmp = file + ".part";
        std::ofstream f(tmp, std::ios::binary);
        // Only the announced bytes are written; the padding read with them is left out.
        f.write(data.data(), std::streamsize(size));
        // Closing first flushes the stream, so a late write error shows in f before the rename.
        f.close();
        if (!f || std::rename(tmp.c_str(), file.c_str()) != 0)
            return std::remove(tmp.c_str()), std::fprintf(stderr, "qal-usb-host: cannot write %s\n", file.c_str()), 1;
        std::printf("received %u bytes\n", size);
    }
    // Waits for the console to close, so it reads everything sent.
    char c;
    // Neither result matters here: after the time limit the program closes its end and still exits
    // with 0.
    waitFd(fd, POLLIN);
    (void)!::recv(fd, &c, 1, 0);
    ::close(fd);
    return 0;
}
