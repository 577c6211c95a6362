// Fuzz target: the USB link's step machine against a host that sends the
// input's bytes (a header, then blocks) and hangs up. The first byte picks
// receive or send, the next four the buffer size; the buffer is exactly the
// link's whole-block extent, so a write past it shows. No kernel runs: the
// target connects the link itself and drives the steps one by one.
#include "console/usb.h"
#include "net/usb_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int gListener = -1;

std::string listen() {
    const std::string path = "/tmp/qal-fuzz-usb-" + std::to_string(::getpid()) + ".sock";
    ::unlink(path.c_str());
    gListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size());
    if (gListener < 0 || ::bind(gListener, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 || ::listen(gListener, 4) < 0)
        std::abort();
    return path;
}

u64 wholeBlocks(u32 size) { return size == 0 ? kUsbBlock : (u64(size) + kUsbBlock - 1) / kUsbBlock * kUsbBlock; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = listen();
    if (size < 5 || size > 65536) return 0;
    const int mode = data[0] & 1 ? 2 : 1;
    u32 bufferSize;
    std::memcpy(&bufferSize, data + 1, 4);
    // A send reads the whole extent out of the buffer, so it stays small; a
    // receive can only fill what the host sends, so a large size gets the
    // stream's extent plus one block.
    if (mode == 2) bufferSize &= 0xFFFF;
    const u8* stream = data + 5;
    const size_t streamSize = size - 5;
    const u64 extent = wholeBlocks(bufferSize);
    const u64 room = mode == 1 && extent > wholeBlocks(u32(streamSize)) + kUsbBlock ? wholeBlocks(u32(streamSize)) + kUsbBlock
                                                                                  : extent;
    if (extent > kUsbLargestBuffer) {
        usblSetBuffer(nullptr, bufferSize);
        if (usblBeginTransfer()) std::abort();  // no buffer: nothing starts
        return 0;
    }

    usb::setSocket(path);
    usb::setTimeout(0.05);
    usblStartDefault(nullptr);
    const int host = ::accept4(gListener, nullptr, nullptr, SOCK_CLOEXEC);
    if (host < 0) std::abort();
    for (size_t put = 0; put < streamSize;) {
        ssize_t n = ::send(host, stream + put, streamSize - put, MSG_NOSIGNAL);
        if (n <= 0) break;
        put += size_t(n);
    }
    ::close(host);  // what was sent stays readable, then the link sees the end

    const u32 on[2] = {8, 1};
    usblNotify(sizeof on, const_cast<u32*>(on));
    std::vector<u8> buffer(size_t(room), 0x5A);
    usblSetBuffer(buffer.data(), bufferSize);
    usblSetMode(mode);
    if (usblBeginTransfer()) {
        int steps = 0;
        while (!usblIsIdle() && ++steps < 100000) usblTransferStep();
        if (!usblIsIdle()) std::abort();
        if (usblBytesDone() > extent) std::abort();
        if (mode == 1 && usblTransferSize() > extent) std::abort();
    }
    usblStop();
    return 0;
}
