#include "app/frontend.h"

#include "app/program.h"
#include "app/screenshot.h"
#include "app/usb_transfer.h"
#include "console/audio.h"
#include "console/ctrl.h"
#include "console/display.h"
#include "console/ge/ge.h"
#include "console/kernel.h"
#include "console/netadhoc/netadhoc.h"
#include "console/netbroker.h"
#include "net/adhoc_wrap.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility.h"
#include "program/flow.h"
#include "program/startup.h"
#include "runtime/flow_state.h"
#include "runtime/settings.h"
#include "screens/setup/team_select_road.h"

namespace {

// The display's picture shift, applied to a converted picture: the uncovered edge is black.
void shiftPicture(std::vector<u8>& rgb) {
    const int dx = display::pictureShift();
    if (dx == 0 || rgb.size() != size_t(kShotWidth) * kShotHeight * 3) return;
    std::vector<u8> out(rgb.size(), 0);
    for (int y = 0; y < kShotHeight; ++y)
        for (int x = 0; x < kShotWidth; ++x) {
            const int from = x - dx;
            if (from < 0 || from >= kShotWidth) continue;
            for (int c = 0; c < 3; ++c) out[(size_t(y) * kShotWidth + x) * 3 + c] = rgb[(size_t(y) * kShotWidth + from) * 3 + c];
        }
    rgb = std::move(out);
}

void takeShot(FrontEnd& fe, u64 frame) {
    // The buffer of the frame's swap: the display takes it at the next vblank,
    // while the buffer it shows until then is already cleared for drawing.
    display::Shown s = display::shown();
    void* top = nullptr;
    int stride = 0, format = 0;
    if (sceDisplayGetFrameBuf(&top, &stride, &format, PSP_DISPLAY_SETBUF_IMMEDIATE) == 0)
        s = display::Shown{mem::addrOf(top), stride, format};
    std::vector<u8> rgb;
    std::string err;
    if (!shotConvert(s.addr, s.stride, s.format, rgb)) {
        logf("front end: frame %llu: the shown buffer 0x%08x (stride %d, format %d) cannot be read",
             static_cast<unsigned long long>(frame), s.addr, s.stride, s.format);
    }
    shiftPicture(rgb);
    if (shotWritePng(shotFileName(fe.opt.shots, frame), rgb, kShotWidth, kShotHeight, err)) {
        ++fe.shotsWritten;
    } else if (fe.shotError.empty()) {
        fe.shotError = err;
    }
    fe.lastShot = frame;
}

void applyInput(FrontEnd& fe, u64 frame) {
    PadInput in = fe.script.inputFor(frame > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(frame));
    u32 stick = fe.windowStick.load();
    u8 wx = u8(stick), wy = u8(stick >> 8);
    // The window's stick wins once it leaves the rest position.
    if (wx != 128 || wy != 128) {
        in.x = wx;
        in.y = wy;
    }
    ctrl::setInput(in.buttons | fe.windowButtons.load(), in.x, in.y);
}

FrontEnd* gFrontEnd = nullptr;

// Runs after each of the program's frames, on its main thread: the shots of
// that frame, then the input the next frame reads.
void onFrame(u32 done) {
    FrontEnd& fe = *gFrontEnd;
    u64 frame = done;
    fe.frame = frame;
    const bool shooting = !fe.opt.shots.empty() && (fe.opt.shotsUntil == 0 || frame <= u64(fe.opt.shotsUntil));
    if (shooting && frame % u64(fe.opt.shotEvery) == 0) takeShot(fe, frame);
    // past the last shot nobody looks at the picture, unless a window shows it
    if (fe.opt.shotsUntil > 0 && !fe.opt.window && frame >= u64(fe.opt.shotsUntil)) ge::setDraw(false);
    if ((fe.opt.frames > 0 && frame >= u64(fe.opt.frames)) || logWatchReached()) {
        appRequestQuit();
        return;
    }
    applyInput(fe, frame + 1);
}

// The start-up's time is not part of the run: the WAV begins with frame 1, so
// that a press on frame N is heard at frame N of the sound too.
void onStart() { audio::beginRun(); }

// Runs at each vertical blank: the window's copy of the shown picture.
void onVblank(FrontEnd& fe) {
    if (!fe.wantPicture) return;
    display::Shown s = display::shown();
    std::vector<u8> rgb;
    shotConvert(s.addr, s.stride, s.format, rgb);
    shiftPicture(rgb);
    std::lock_guard lock(fe.pictureLock);
    fe.picture = std::move(rgb);
    fe.pictureFrame = fe.frame.load();
}

}  // namespace

void feConsoleMain(FrontEnd& fe) {
    kernel::Config cfg;
    cfg.realtime = fe.opt.realtime;
    if (netbroker::active()) cfg.realtime = false, cfg.stepGate = netbroker::gate;
    kernel::boot(cfg);
    utility::setLanguage(fe.opt.language);
    if (!fe.opt.nickname.empty()) utility::setNickname(fe.opt.nickname);
    netadhoc::configure(fe.opt.adhoc);
    pspcMatchingEmu = fe.opt.adhocEmu;
    pspcInetMode = fe.opt.adhocInet ? 1 : 0;
    gFrontEnd = &fe;
    logWatch(fe.opt.until);
    applyInput(fe, 1);
    mstSelectRoadSetOn(fe.opt.teamSelect ? 1 : 0);
    flowSetDebugMenuAtBoot(fe.opt.debugMenu ? 1 : 0);
    sysSetHostFrameHook(onFrame);
    sysSetHostStartHook(onStart);
    display::addVblankListener([&fe] { onVblank(fe); });
    if (!fe.opt.usb.empty() && (!fe.opt.usbSend.empty() || !fe.opt.usbReceive.empty())) {
        fe.failure = appUsbTransfer(fe.opt.usb, fe.opt.usbSend, fe.opt.usbReceive);
        gFrontEnd = nullptr;
        return;
    }
    sysSetHostLanguage(fe.opt.gameLanguage);
    logf("front end: running%s%s", fe.opt.realtime ? " in real time" : "", fe.opt.window ? " in a window" : "");
    if (appRunProgram() != 0) fe.failure = appFailure();
    const bool lastShot = fe.opt.shotsUntil == 0 || fe.frame.load() <= u64(fe.opt.shotsUntil);
    if (!fe.opt.shots.empty() && lastShot && fe.lastShot != fe.frame.load()) takeShot(fe, fe.frame.load());
    logf("front end: stopped after %llu frames%s", static_cast<unsigned long long>(fe.frame.load()),
         logWatchReached() ? ", the --until lines logged" : "");
    sysSetHostFrameHook(nullptr);
    sysSetHostStartHook(nullptr);
    sysSetHostLanguage(-1);
    gFrontEnd = nullptr;
    kernel::halt();
    fe.consoleDone = true;
}
