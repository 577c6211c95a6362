/*
 * Links the USB communication calls to a host program through one Unix stream socket. Both drivers
 * must be started before activation, which tries to connect and then starts the registered
 * notification thread with the outcome. From then on gFd is the whole connection state: reads and
 * writes use it, and any failure that closes it makes later transfers report a disconnect. None of
 * these globals is guarded by a lock.
 */
#include "console/usb.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string gPath;
double gTimeout = 10;
int gFd = -1;
bool gBus = false, gComm = false, gActive = false;
SceUID gNotify = -1;
u32 gNotifyArg[2] = {};

void closeHost() {
    if (gFd >= 0) ::close(gFd);
    gFd = -1;
}

bool connectHost() {
    // A path that fills sun_path is refused because the copy below leaves out the terminator and
    // relies on the zeroed address to supply it. With a 108-byte sun_path, 107 characters is the
    // longest path that connects.
    if (gPath.empty() || gPath.size() >= sizeof(sockaddr_un{}.sun_path)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, gPath.c_str(), gPath.size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
        ::close(fd);
        return false;
    }
    gFd = fd;
    return true;
}

// The notification thread learns of the connection: bit 0 of the word at +4.
void notify() {
    if (gNotify < 0) return;
    gNotifyArg[0] = 8;
    gNotifyArg[1] = gFd >= 0 ? 1 : 0;
    sceKernelStartThread(gNotify, sizeof gNotifyArg, gNotifyArg);
}

int devctl(unsigned cmd, void* in, int inLen, void* out, int outLen) {
    switch (cmd) {
    case 0x03415001:
        if (!in || inLen < 4) return SCE_USB_ERROR_INVALID;
        std::memcpy(&gNotify, in, 4);
        // A thread registered after activation is started at once, so it does not miss a
        // connection that already exists.
        if (gActive) notify();
        return 0;
    case 0x03415002: gNotify = -1; return 0;
    case 0x03435005:
        if (!out || outLen < 16) return SCE_USB_ERROR_INVALID;
        if (gFd < 0) return SCE_USB_ERROR_DISCONNECTED;
        // Clearing all 16 bytes first ends the 10-character name with zeros. It is the same name
        // that usbFileOpen accepts.
        std::memset(out, 0, 16);
        std::memcpy(out, "usbpspcm0:", 10);
        return 0;
    default: return SCE_KERNEL_ERROR_UNSUP;
    }
}

// Waits for the socket without holding the processor: other threads run meanwhile.
int waitFor(short events) {
    // Counts passes of one millisecond's sleep, not clock time: the default of 10 seconds gives a
    // limit of 10000. The real wait can be longer, since each sleep lasts at least its delay.
    u64 limit = u64(gTimeout * 1000);
    for (u64 waited = 0; waited <= limit; ++waited) {
        pollfd p{gFd, events, 0};
        int r = ::poll(&p, 1, 0);
        // An error bit is a failure only if the awaited event is missing, so data that came in
        // before the error can still be read. A bare hang-up returns 1 and is left for recv to
        // report as end of stream.
        if (r > 0) return (p.revents & (POLLERR | POLLNVAL)) && !(p.revents & events) ? -1 : 1;
        // An interrupted poll is no failure; it falls through to the sleep and uses up one pass.
        if (r < 0 && errno != EINTR) return -1;
        sceKernelDelayThread(1000);
    }
    return 0;
}

}  // namespace

namespace usb {
void setSocket(const std::string& path) { gPath = path; }
void setTimeout(double seconds) { gTimeout = seconds > 0 ? seconds : 10; }
}  // namespace usb

int sceUsbStart(const char* driver, int, const void*) {
    if (!driver) return SCE_USB_ERROR_INVALID;
    std::string d = driver;
    if (d == "USBBusDriver") gBus = true;
    else if (d == "USBPSPCommunicationDriver") gComm = true;
    else return SCE_USB_ERROR_INVALID;
    io::setDevctlHandler("usbpspcm:", devctl);
    return 0;
}

int sceUsbStop(const char* driver, int, const void*) {
    if (!driver) return SCE_USB_ERROR_INVALID;
    std::string d = driver;
    // Only stopping the communication driver drops the connection. Names that match neither driver
    // are accepted here, though sceUsbStart refuses them.
    if (d == "USBPSPCommunicationDriver") gComm = false, closeHost();
    else if (d == "USBBusDriver") gBus = false;
    return 0;
}

int sceUsbActivate(u32) {
    if (!gBus || !gComm) return SCE_USB_ERROR_INVALID;
    gActive = true;
    // An existing connection is kept. A failed connect is not an error for the caller: activation
    // still returns 0, and the notification thread sees bit 0 clear.
    if (gFd < 0) connectHost();
    notify();
    return 0;
}

int sceUsbDeactivate(u32) {
    gActive = false;
    closeHost();
    return 0;
}

// There is one link and so one descriptor, always 1. Opening makes no connection; it only reports
// whether activation made one.
int usbFileOpen(const char* path) {
    if (!path || std::strcmp(path, "usbpspcm0:") != 0) return SCE_USB_ERROR_INVALID;
    return gFd >= 0 ? 1 : SCE_USB_ERROR_DISCONNECTED;
}

// Returns only when the full size has arrived, gathering pieces as they come: for 100 bytes, a
// first piece of 60 leaves 40 to be read at offset 60. A time-out or disconnect returns its error
// code instead of the count so far. The time-out starts afresh on each pass, and a size of 0
// returns 0 even without a host.
int usbFileRead(int fd, void* buffer, int size) {
    if (fd != 1 || size < 0 || (size && !buffer)) return SCE_USB_ERROR_INVALID;
    int got = 0;
    while (got < size) {
        if (gFd < 0) return SCE_USB_ERROR_DISCONNECTED;
        int w = waitFor(POLLIN);
        if (w == 0) return SCE_USB_ERROR_TIMEOUT;
        ssize_t n = w > 0 ? ::recv(gFd, static_cast<u8*>(buffer) + got, size_t(size - got), MSG_DONTWAIT) : -1;
        if (n == 0 || (n < 0 && errno != EAGAIN)) {
            logf("usb: the host closed the link");
            closeHost();
            return SCE_USB_ERROR_DISCONNECTED;
        }
        if (n > 0) got += int(n);
    }
    return got;
}

int usbFileWrite(int fd, const void* data, int size) {
    if (fd != 1 || size < 0 || (size && !data)) return SCE_USB_ERROR_INVALID;
    int put = 0;
    while (put < size) {
        if (gFd < 0) return SCE_USB_ERROR_DISCONNECTED;
        int w = waitFor(POLLOUT);
        if (w == 0) return SCE_USB_ERROR_TIMEOUT;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
        // would by default end the whole process. A partial send advances `put`, and the loop
        // sends the rest.
        ssize_t n = w > 0 ? ::send(gFd, static_cast<const u8*>(data) + put, size_t(size - put), MSG_DONTWAIT | MSG_NOSIGNAL) : -1;
        if (n < 0 && errno != EAGAIN) {
            closeHost();
            return SCE_USB_ERROR_DISCONNECTED;
        }
        if (n > 0) put += int(n);
    }
    return put;
}

int usbFileIoctl(int fd, u32 command, const void*, int) {
    if (fd != 1) return SCE_USB_ERROR_INVALID;
    return command == 0x03416102 || command == 0x03405101 ? 0 : SCE_USB_ERROR_INVALID;
}

// Leaves the socket open, so the file can be opened again; deactivating or stopping the
// communication driver is what closes it.
int usbFileClose(int fd) { return fd == 1 ? 0 : SCE_USB_ERROR_INVALID; }
