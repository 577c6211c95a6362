/*
 * Moves one buffer to or from a USB host as a step machine. The caller starts the link, sets
 * buffer and mode while idle, then begins a transfer; each frame wakes the transfer thread for at
 * most one step. The states run 1 open, 2 header, 3 data, 4 close and back to 0, idle. The caller,
 * the transfer thread and the notify handler meet in gLink and gT.
 */
#include "net/usb_link.h"

#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/usb.h"

namespace {

// After these results a failed step goes on to the close without cancelling the transfer first.
constexpr s32 kUsbNotFatal[3] = {s32(0x8024340a), s32(0x8024340b), s32(0x8024340c)};

struct LinkState {
    SceUID notifyThread;
    s32 connection;
    s32 result;
    u8 connected, attached, transferring, started;
};
static_assert(sizeof(LinkState) == 16);

struct UsbTransfer {
    char path[16];
    int mode, state;
    UsbHeader* header;
    u8* buffer;
    u32 capacity;  // the buffer's whole extent, in whole blocks
    u8* position;
    u32 size, done, remaining;
    int file;
    // Only a request: states 1 to 3 look at it as they begin, so a block under way ends first.
    int cancel;
};

LinkState gLink{};
UsbTransfer gT{};
int gStateCopy = 0;
bool gThreadStarted = false;
SceUID gSema = -1, gThread = -1;
alignas(64) UsbHeader gHeaderStore;

// Decides whether a failed step must cancel before closing. A result that is no error counts as
// fatal too, which is how a malformed header gets its transfer cancelled. With the link gone the
// answer is false.
bool fatal() {
    if (!gLink.connected) return false;
    for (s32 c : kUsbNotFatal)
        if (gLink.result == c) return false;
    return true;
}

void setState(int s) {
    gT.state = s;
    gStateCopy = s;
}

// Asks the driver for the path to open. On failure the callers leave the state at 1, so each frame
// tries again until a connection comes or the transfer is cancelled.
int attach() {
    if (gLink.connection < 0) return -1;
    u32 in[3] = {12, u32(gLink.connection), 0};
    u8 out[16] = {};
    gLink.result = sceIoDevctl("usbpspcm:", 0x03435005, in, sizeof in, out, sizeof out);
    if (gLink.result < 0) return -1;
    std::memcpy(gT.path, out, 16);
    gT.path[15] = 0;
    gLink.attached = 1;
    return 0;
}

// The ioctl's own result replaces gLink.result, so a step that reports its own error sets it after
// this call.
void cancelTransfer() {
    gLink.result = usbFileIoctl(gT.file, 0x03405101, nullptr, 0);
    gStateCopy = gT.state;
}

void freeHeader() { gT.header = nullptr; }

// The file is open: the header comes next.
void startData() {
    gT.done = 0;
    gT.remaining = gT.size;
    gT.position = gT.buffer;
    setState(2);
}

int transferMain(SceSize, void*) {
    for (;;) {
        // A failed wait, as on a deleted semaphore, ends the thread.
        if (sceKernelWaitSema(gSema, 1, nullptr) < 0) return 0;
        usblTransferStep();
    }
}

void closeFile() {
    usbFileIoctl(gT.file, 0x03416102, "\0\0\0\0", 4);
    usbFileClose(gT.file);
    gLink.attached = 0;
    freeHeader();
}

// A size spanned in whole blocks, in 64 bits: near 4 GiB a 32-bit round-up
// wraps to 0 and would pass any bound.
u64 wholeBlocks(u32 size) {
    // 4,096 stays 4,096 and 4,097 becomes 8,192. Size 0 takes a block as well, since state 3 moves
    // one before it looks at the count.
    return size == 0 ? u64(kUsbBlock) : (u64(size) + kUsbBlock - 1) / kUsbBlock * kUsbBlock;
}

void receiveStep() {
    switch (gT.state) {
    case 1: {
        // Nothing is open yet, so a cancel skips the close in state 4.
        if (gT.cancel) return setState(0);
        if (attach() < 0) return;
        gT.file = usbFileOpen(gT.path);
        if (gT.file < 0) return gLink.result = gT.file, setState(0);
        u32 mode = 1;
        usbFileIoctl(gT.file, 0x03416102, &mode, 4);
        startData();
        [[fallthrough]];
    }
    case 2: {
        if (gT.cancel) return cancelTransfer(), setState(4);
        gT.header = &gHeaderStore;
        int n = usbFileRead(gT.file, gT.header, 16);
        if (n == 16 && std::memcmp(gT.header->magic, "TQPSP", 5) == 0) {
            u32 size = gT.header->size;
            // Compared in whole blocks because state 3 reads whole blocks. A 5,000-byte buffer has
            // a capacity of 8,192: an announced 8,000 passes, 8,193 needs 12,288 and is refused.
            if (wholeBlocks(size) > gT.capacity) {
                // More than the buffer holds: refused rather than overrun.
                logf("usb: the host announces %u bytes for a %u-byte buffer", size, gT.capacity);
                cancelTransfer();
                gLink.result = SCE_USB_ERROR_INVALID;
                return setState(4);
            }
            // From here usblTransferSize reports the host's size instead of the buffer's; capacity
            // keeps the bound.
            gT.size = size;
            gT.remaining = size;
            gLink.transferring = 1;
            return setState(3);
        }
        // Judged on this read's own result, not on an older one.
        if (n < 0) gLink.result = n;
        if (fatal()) cancelTransfer();
        return setState(4);
    }
    case 3: {
        if (gT.cancel) return cancelTransfer(), setState(4);
        // Short reads can use up the room although the header's size fitted. With 8,192 bytes
        // announced and held, reads of 4,000 and 4,096 leave the position at 8,096, where another
        // whole block would pass the end.
        if (u64(gT.position - gT.buffer) + kUsbBlock > gT.capacity) {
            cancelTransfer();
            gLink.result = SCE_USB_ERROR_INVALID;
            return setState(4);
        }
        int n = usbFileRead(gT.file, gT.position, kUsbBlock);
        if (n < 0) {
            gLink.result = n;
            if (fatal()) cancelTransfer();
            return setState(4);
        }
        gT.done += u32(n);
        gT.position += n;
        // The last block may bring more than was left: of 5,000 bytes, 904 remain after the first
        // block, and a full second one must give 0, not wrap.
        gT.remaining = gT.remaining > u32(n) ? gT.remaining - u32(n) : 0;
        if (gT.done >= gT.size) setState(4);
        return;
    }
    case 4:
        gLink.transferring = 0;
        closeFile();
        return setState(0);
    default: return;
    }
}

// Unlike a receive, the step that writes the last block also closes the file, by falling through
// to state 4.
void sendStep() {
    switch (gT.state) {
    case 1: {
        if (gT.cancel) return setState(0);
        if (attach() < 0) return;
        gT.file = usbFileOpen(gT.path);
        if (gT.file < 0) return gLink.result = gT.file, cancelTransfer(), setState(0);
        u32 mode = 2;
        gLink.result = usbFileIoctl(gT.file, 0x03416102, &mode, 4);
        if (gLink.result < 0) return cancelTransfer(), setState(4);
        startData();
        [[fallthrough]];
    }
    case 2: {
        if (gT.cancel) return cancelTransfer(), setState(4);
        gT.header = &gHeaderStore;
        std::memset(gT.header, 0, 16);
        std::memcpy(gT.header->magic, "TQPSP", 5);
        // The exact byte count, as the data itself goes out in whole blocks: 5,000 bytes travel as
        // 8,192.
        gT.header->size = gT.size;
        int n = usbFileWrite(gT.file, gT.header, 16);
        if (n < 0) {
            gLink.result = n;
            if (fatal()) cancelTransfer();
            return setState(4);
        }
        gLink.transferring = 1;
        return setState(3);
    }
    case 3: {
        if (gT.cancel) return cancelTransfer(), setState(4);
        int n = usbFileWrite(gT.file, gT.position, kUsbBlock);
        if (n < 0) {
            gLink.result = n;
            if (fatal()) cancelTransfer();
            return setState(4);
        }
        gT.position += n;
        gT.done += u32(n);
        gT.remaining = u32(n) > gT.remaining ? 0 : gT.remaining - u32(n);
        if (gT.remaining != 0) return;
        setState(4);
        [[fallthrough]];
    }
    case 4: {
        u32 mode = 0;
        usbFileIoctl(gT.file, 0x03416102, &mode, 4);
        // This lands at the start of the buffer just sent, so the caller's first block may not
        // survive the send.
        usbFileRead(gT.file, gT.buffer, kUsbBlock);  // the host's answer
        gLink.transferring = 0;
        usbFileClose(gT.file);
        gLink.attached = 0;
        freeHeader();
        return setState(0);
    }
    default: return;
    }
}

}  // namespace

void usblStartDefault(const char* id) { usblStart(id ? id : "QVZX73906"); }

void usblStart(const char* id) {
    gLink = LinkState{};
    // Below 0 until usblNotify sees a connection, which keeps attach() from asking the driver.
    gLink.connection = -1;
    sceUsbStart("USBBusDriver", 0, nullptr);
    sceUsbStart("USBPSPCommunicationDriver", int(std::strlen(id)), id);
    gLink.notifyThread = sceKernelCreateThread("PSPLIBMAIN", usblNotify, 20, 4096, 0, nullptr);
    sceUsbActivate(0x1cb);
    sceIoDevctl("usbpspcm:", 0x03415001, &gLink.notifyThread, 4, nullptr, 0);
    gLink.result = 0;
    // Must exist before the thread that waits on it starts. The maximum of 1 lets no wake-ups pile
    // up.
    gSema = sceKernelCreateSema("pspTransferSema", 0, 0, 1, nullptr);
    gThread = sceKernelCreateThread("pspTransferThread", transferMain, 26, 4096, 0, nullptr);
    if (gThread >= 0) sceKernelStartThread(gThread, 0, nullptr);
    gThreadStarted = gThread >= 0;
    gT = UsbTransfer{};
    gLink.transferring = 0;
    gLink.started = 1;
}

void usblStop() {
    if (!gLink.started) return;
    sceIoDevctl("usbpspcm:", 0x03415002, &gLink.notifyThread, 4, nullptr, 0);
    if (gLink.notifyThread >= 0) sceKernelTerminateDeleteThread(gLink.notifyThread);
    sceUsbDeactivate(0x1cb);
    sceUsbStop("USBPSPCommunicationDriver", 0, nullptr);
    sceUsbStop("USBBusDriver", 0, nullptr);
    gLink.result = 0;
    // The thread goes before the semaphore it waits on.
    if (gThread >= 0) sceKernelTerminateDeleteThread(gThread);
    if (gSema >= 0) sceKernelDeleteSema(gSema);
    gThread = gSema = -1;
    gThreadStarted = false;
    freeHeader();
    gT = UsbTransfer{};
    gLink = LinkState{};
}

// Takes the connection from bit 0 of the argument's second word; a null argument counts as
// disconnected.
int usblNotify(u32, void* arg) {
    gLink.connected = 0;
    u32 word = 0;
    if (arg) std::memcpy(&word, static_cast<u8*>(arg) + 4, 4);
    if (word & 1) {
        gLink.connection = 255;
        gLink.connected = 1;
    }
    return 0;
}

// The memory must reach to the end of the last whole block, 8,192 bytes for a size of 5,000.
// Ignored while a transfer runs, so the pointers in use stay put.
void usblSetBuffer(void* buffer, u32 size) {
    if (gT.state != 0) return;
    u64 capacity = wholeBlocks(size);
    if (capacity > kUsbLargestBuffer) {
        // No whole-block extent of that size fits the 32-bit counters: no buffer.
        logf("usb: a %u-byte buffer is more than the link spans", size);
        gT.buffer = nullptr;
        gT.size = gT.capacity = 0;
        return;
    }
    gT.buffer = static_cast<u8*>(buffer);
    gT.size = size;
    gT.capacity = u32(capacity);
}

void usblSetMode(int mode) {
    if (gT.state == 0 && (mode == 1 || mode == 2)) gT.mode = mode;
}

// Returns 0 and changes nothing unless the link is started, idle, connected and has a buffer. The
// mode must be set before: without one the steps do nothing.
int usblBeginTransfer() {
    if (!gLink.started || gT.state != 0 || !gLink.connected || !gT.buffer) return 0;
    setState(1);
    gT.cancel = 0;
    gLink.result = 0;
    return 1;
}

void usblCancel() { gT.cancel = 1; }
int usblIsIdle() { return gT.state == 0; }
u32 usblBytesDone() { return gT.done; }
int usblIsConnected() { return gLink.connected; }
int usblIsTransferring() { return gLink.connected ? gLink.transferring : 0; }
int usblHasError() { return gLink.result < 0; }
s32 usblGetResult() { return gLink.result; }
void usblSetResult(s32 r) { gLink.result = r; }
void usblClearResult() { gLink.result = 0; }
s32 usblConnectionWord() { return gLink.connected ? gLink.connection : -1; }
u32 usblTransferSize() { return gT.size; }
void usblNop1() {}
void usblNop2() {}

void usblTransferStep() {
    gStateCopy = gT.state;
    if (gT.mode == 1) receiveStep();
    else if (gT.mode == 2) sendStep();
}

// Signals only a thread that is already waiting, so a step longer than a frame is not followed by
// a backlog. With full reads, a 10,000-byte receive takes five steps: open and header, three
// blocks, close.
void usblFrame() {
    if (!gThreadStarted || gSema < 0) return;
    SceKernelSemaInfo info{};
    info.size = sizeof info;
    if (sceKernelReferSemaStatus(gSema, &info) >= 0 && info.numWaitThreads > 0) sceKernelSignalSema(gSema, 1);
}
