/*
 * Carries out one transfer by stepping the USB link a frame at a time: wait for a host, set mode
 * and buffer, begin, then step until the link is idle. The link is stopped on each way out after
 * it was started.
 */
#include "app/usb_transfer.h"

#include "console/kernel.h"
#include "console/usb.h"
#include "net/usb_link.h"

#include <fstream>
#include <vector>

std::string appUsbTransfer(const std::string& socket, const std::string& sendFile, const std::string& receiveFile) {
    constexpr int kFrames = 60 * 60;  // a minute of frames at most
    std::vector<u8> buf;
    u32 size = 0;
    if (!sendFile.empty()) {
        std::ifstream f(sendFile, std::ios::binary);
        if (!f) return "cannot read " + sendFile;
        buf.assign(std::istreambuf_iterator<char>(f), {});
        size = u32(buf.size());
    }
    // Rounded up to whole blocks, at least one, plus 4 MiB of room. `size` keeps the file's true
    // length, so the padding is not offered when sending; a receive offers the whole buffer.
    buf.resize(std::max<size_t>(kUsbBlock, (buf.size() + kUsbBlock - 1) / kUsbBlock * kUsbBlock) + (4u << 20), 0);
    usb::setSocket(socket);
    usblStartDefault(nullptr);
    int frame = 0;
    for (; frame < kFrames && !usblIsConnected(); ++frame) {
        usblFrame();
        sceKernelDelayThread(16667);
    }
    if (!usblIsConnected()) {
        usblStop();
        return "no USB host on " + socket;
    }
    usblSetMode(sendFile.empty() ? 1 : 2);
    usblSetBuffer(buf.data(), sendFile.empty() ? u32(buf.size()) : size);
    if (!usblBeginTransfer()) {
        usblStop();
        return "the transfer did not start";
    }
    // `frame` carries on from the wait for a host, so both phases share the one minute.
    for (; frame < kFrames; ++frame) {
        usblFrame();
        sceKernelDelayThread(16667);
        if (usblIsIdle()) break;
    }
    // An idle link is not enough for a receive: the byte count must also have reached the
    // announced size.
    bool ok = usblIsIdle() && !usblHasError() && (!sendFile.empty() || usblBytesDone() >= usblTransferSize());
    u32 got = usblTransferSize();
    usblStop();
    if (!ok) return "the USB transfer failed";
    if (!receiveFile.empty()) {
        std::ofstream f(receiveFile, std::ios::binary);
        f.write(reinterpret_cast<const char*>(buf.data()), std::streamsize(got));
        if (!f) return "cannot write " + receiveFile;
    }
    return {};
}
