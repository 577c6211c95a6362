/*
 * Models a 59.94 Hz display on the kernel's clock. A kernel timer runs onVblank, which counts the
 * vblank, shows a queued frame buffer, calls handlers and listeners, then wakes waiting threads.
 * The sceDisplay calls read or change the same State under gM, and ensure starts that state afresh
 * for each kernel boot. Listeners and the picture shift lie outside State and so outlive a boot.
 */
#include "console/display.h"

#include "console/memory.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct SubIntr {
    void* handler = nullptr;
    void* arg = nullptr;
    bool enabled = false;
};

struct State {
    u64 boot = 0;  // the kernel boot this state belongs to
    int queue = 0;
    u64 base = 0;  // clock at the display's start
    u64 count = 0;
    u64 lastAt = 0;
    display::Shown shown{0, 512, PSP_DISPLAY_PIXEL_FORMAT_8888};
    display::Shown pending{};
    bool hasPending = false;
    int mode = PSP_DISPLAY_MODE_LCD, width = 480, height = 272;
    std::array<SubIntr, display::kSubIntrSlots> subs{};
};

// Lock order: this mutex, then the kernel's. Never held across a wait.
std::mutex gM;
State gS;
std::mutex gListenM;
std::vector<std::function<void()>> gListeners;

// Taken as a difference of absolute times, so rounding does not build up: the first three frames
// last 16683, 16683 and 16684 microseconds.
u64 frameLength(u64 n) { return display::vblankTime(n + 1) - display::vblankTime(n); }

u64 onVblank(u64 at) {
    std::array<SubIntr, display::kSubIntrSlots> subs;
    u64 n;
    int queue;
    {
        std::lock_guard<std::mutex> g(gM);
        n = ++gS.count;
        gS.lastAt = at;
        // The swap comes first, so handlers, listeners and woken threads already see the new
        // buffer.
        if (gS.hasPending) {
            gS.shown = gS.pending;
            gS.hasPending = false;
        }
        // Copied so the handlers run without gM, which they need free to call display functions. A
        // handler released meanwhile may still run once from this copy.
        subs = gS.subs;
        queue = gS.queue;
    }
    for (int i = 0; i < display::kSubIntrSlots; i++)
        if (subs[i].enabled && subs[i].handler) reinterpret_cast<SceSubIntrHandler>(subs[i].handler)(i, subs[i].arg);
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard<std::mutex> g(gListenM);
        listeners = gListeners;
    }
    for (auto& fn : listeners) fn();
    // Woken last, after the handlers and listeners have finished.
    kernel::queueWakeAll(queue);
    return frameLength(n);
}

// The state of the running kernel's display, started on first use.
State& ensure(std::unique_lock<std::mutex>&) {
    u64 boot = kernel::bootCount();
    if (gS.boot != boot && kernel::running()) {
        gS = State{};
        gS.boot = boot;
        gS.queue = kernel::queueCreate("vblank", true);
        gS.base = kernel::now();
        gS.lastAt = gS.base;
        // The first vblank comes one frame after the start, not at once.
        kernel::addTimer(gS.base + display::vblankTime(1), onVblank);
    }
    return gS;
}

int waitStart(int vblanks, bool cb) {
    if (vblanks <= 0) return SCE_DISPLAY_ERROR_ARGUMENT;
    int queue;
    {
        std::unique_lock<std::mutex> lk(gM);
        // Only the queue number leaves the lock, since holding gM through the wait would block
        // onVblank.
        queue = ensure(lk).queue;
    }
    for (int i = 0; i < vblanks; i++) {
        // A negative result ends the whole wait, even with vblanks left to go.
        int r = kernel::queueWait(queue, nullptr, cb);
        if (r < 0) return r;
    }
    return 0;
}

// Scales the time since the last vblank to a line number; call with gM held. A late timer could
// push it past the frame, so it stops at the last line.
int currentLine(State& s) {
    u64 now = kernel::now();
    u64 elapsed = now > s.lastAt ? now - s.lastAt : 0;
    u64 line = elapsed * display::kLines / frameLength(s.count);
    return line >= u64(display::kLines) ? display::kLines - 1 : int(line);
}

int bytesPerPixel(int format) { return format == PSP_DISPLAY_PIXEL_FORMAT_8888 ? 4 : 2; }

// Call with gM held and use the pointer only while it is held, since it refers into gS.
SubIntr* subSlot(int intno, int no) {
    if (intno != PSP_VBLANK_INT || no < 0 || no >= display::kSubIntrSlots) return nullptr;
    return &gS.subs[no];
}

}  // namespace

namespace display {

void init() {
    std::unique_lock<std::mutex> lk(gM);
    ensure(lk);
}

// Does not start the display, so after a boot it reports the former state until something calls
// ensure.
Shown shown() {
    std::lock_guard<std::mutex> g(gM);
    return gS.shown;
}

u32 vblankCount() {
    std::lock_guard<std::mutex> g(gM);
    return u32(gS.count);
}

// 59940 is the rate in thousandths of a hertz, and the result is in microseconds: vblank 3 falls
// at 50050.
u64 vblankTime(u64 n) { return n * 1000000000ull / 59940ull; }

void addVblankListener(std::function<void()> fn) {
    std::lock_guard<std::mutex> g(gListenM);
    gListeners.push_back(std::move(fn));
}

void clearVblankListeners() {
    std::lock_guard<std::mutex> g(gListenM);
    gListeners.clear();
}

namespace {
std::atomic<int> gPictureShift{0};
}
// Clamped to one screen width either way: 600 is stored as 480.
void setPictureShift(int pixels) { gPictureShift.store(pixels < -480 ? -480 : pixels > 480 ? 480 : pixels); }
int pictureShift() { return gPictureShift.load(); }

}  // namespace display

int sceDisplaySetMode(int mode, int width, int height) {
    if (mode != PSP_DISPLAY_MODE_LCD || width <= 0 || height <= 0 || width > 480 || height > 272)
        return SCE_DISPLAY_ERROR_ARGUMENT;
    std::unique_lock<std::mutex> lk(gM);
    State& s = ensure(lk);
    s.mode = mode;
    s.width = width;
    s.height = height;
    return 0;
}

int sceDisplayGetMode(int* mode, int* width, int* height) {
    std::unique_lock<std::mutex> lk(gM);
    State& s = ensure(lk);
    if (mode) *mode = s.mode;
    if (width) *width = s.width;
    if (height) *height = s.height;
    return 0;
}

int sceDisplaySetFrameBuf(void* topaddr, int bufferwidth, int pixelformat, int sync) {
    if (pixelformat < PSP_DISPLAY_PIXEL_FORMAT_565 || pixelformat > PSP_DISPLAY_PIXEL_FORMAT_8888)
        return SCE_DISPLAY_ERROR_ARGUMENT;
    if (sync != PSP_DISPLAY_SETBUF_IMMEDIATE && sync != PSP_DISPLAY_SETBUF_NEXTFRAME) return SCE_DISPLAY_ERROR_ARGUMENT;
    u32 addr = mem::addrOf(topaddr);
    // A null address skips the size and range checks.
    if (topaddr) {
        // The smallest width that passes is 512, as 480 is not a multiple of 64.
        if (bufferwidth < 480 || bufferwidth % 64 != 0) return SCE_DISPLAY_ERROR_SIZE;
        u32 bytes = u32(bufferwidth) * display::kVisibleLines * u32(bytesPerPixel(pixelformat));
        // The display reads console memory only.
        if (!mem::contains(topaddr, bytes)) return SCE_DISPLAY_ERROR_POINTER;
    }
    std::unique_lock<std::mutex> lk(gM);
    State& s = ensure(lk);
    display::Shown next{addr, bufferwidth, pixelformat};
    if (sync == PSP_DISPLAY_SETBUF_IMMEDIATE) {
        s.shown = next;
        // Drops a queued buffer, which would otherwise replace this one at the next vblank.
        s.hasPending = false;
    } else {
        // A second call before the vblank replaces the first; only the last is shown.
        s.pending = next;
        s.hasPending = true;
    }
    return 0;
}

int sceDisplayGetFrameBuf(void** topaddr, int* bufferwidth, int* pixelformat, int sync) {
    std::unique_lock<std::mutex> lk(gM);
    State& s = ensure(lk);
    // IMMEDIATE reports the buffer set last, even if it is still queued; otherwise the one on
    // screen.
    display::Shown b = (sync == PSP_DISPLAY_SETBUF_IMMEDIATE && s.hasPending) ? s.pending : s.shown;
    if (topaddr) *topaddr = mem::ptr<void>(b.addr);
    if (bufferwidth) *bufferwidth = b.stride;
    if (pixelformat) *pixelformat = b.format;
    return 0;
}

int sceDisplayGetVcount() {
    std::unique_lock<std::mutex> lk(gM);
    return int(u32(ensure(lk).count));
}

int sceDisplayGetCurrentHcount() {
    std::unique_lock<std::mutex> lk(gM);
    return currentLine(ensure(lk));
}

int sceDisplayIsVblank() {
    std::unique_lock<std::mutex> lk(gM);
    State& s = ensure(lk);
    // The blank lines come first, counted from the vblank's start. Before the first vblank the
    // answer is 0, since that frame did not open with one.
    return s.count > 0 && currentLine(s) < display::kLines - display::kVisibleLines ? 1 : 0;
}

float sceDisplayGetFramePerSec() { return 59.94f; }

int sceDisplayWaitVblankStart() { return waitStart(1, false); }
int sceDisplayWaitVblankStartCB() { return waitStart(1, true); }
int sceDisplayWaitVblankStartMulti(int vblanks) { return waitStart(vblanks, false); }
int sceDisplayWaitVblankStartMultiCB(int vblanks) { return waitStart(vblanks, true); }
// Returns at once inside a vblank, unlike the Start calls, which wait for the next one.
int sceDisplayWaitVblank() { return sceDisplayIsVblank() ? 0 : waitStart(1, false); }
int sceDisplayWaitVblankCB() {
    if (sceDisplayIsVblank()) {
        // No wait happens on this path, so callbacks are given their chance here.
        sceKernelCheckCallback();
        return 0;
    }
    return waitStart(1, true);
}

int sceKernelRegisterSubIntrHandler(int intno, int no, void* handler, void* arg) {
    std::unique_lock<std::mutex> lk(gM);
    // Comes before the slot is touched: a later first use would reset the state and lose the
    // handler.
    ensure(lk);
    SubIntr* s = subSlot(intno, no);
    if (!s) return SCE_KERNEL_ERROR_ILLEGAL_INTRCODE;
    if (!handler) return SCE_KERNEL_ERROR_ILLEGAL_ADDR;
    // A taken slot must be released before it can be registered again. A new handler starts
    // disabled and runs only after sceKernelEnableSubIntr.
    if (s->handler) return SCE_KERNEL_ERROR_FOUND_HANDLER;
    *s = SubIntr{handler, arg, false};
    return 0;
}

int sceKernelReleaseSubIntrHandler(int intno, int no) {
    std::unique_lock<std::mutex> lk(gM);
    ensure(lk);
    SubIntr* s = subSlot(intno, no);
    if (!s) return SCE_KERNEL_ERROR_ILLEGAL_INTRCODE;
    if (!s->handler) return SCE_KERNEL_ERROR_NOTFOUND_HANDLER;
    *s = SubIntr{};
    return 0;
}

// An empty slot is refused, so enabling cannot come before registering.
static int setSubEnabled(int intno, int no, bool on) {
    std::unique_lock<std::mutex> lk(gM);
    ensure(lk);
    SubIntr* s = subSlot(intno, no);
    if (!s) return SCE_KERNEL_ERROR_ILLEGAL_INTRCODE;
    if (!s->handler) return SCE_KERNEL_ERROR_NOTFOUND_HANDLER;
    s->enabled = on;
    return 0;
}

int sceKernelEnableSubIntr(int intno, int no) { return setSubEnabled(intno, no, true); }
int sceKernelDisableSubIntr(int intno, int no) { return setSubEnabled(intno, no, false); }
