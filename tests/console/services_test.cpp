/*
 * Checks the console's system services (display, power, pad, clock, disc, settings, DMA) by
 * calling them as a game would. Fixture tests start on a freshly booted kernel and run on its
 * virtual clock, which delays and waits move forward, so elapsed times can be compared to the
 * microsecond. Timers, vblank handlers and notified callbacks run while the test thread waits or
 * reaches a callback point, so the order of waits and checks matters. Host-side input enters
 * through hooks such as power::inject and ctrl::setInput, at times from a second thread that is
 * joined before its effect is read.
 */
#include "console/ctrl.h"
#include "console/display.h"
#include "console/dmac.h"
#include "console/impose.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "console/power.h"
#include "console/rtc.h"
#include "console/umd.h"
#include "console/utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

class Services : public ::testing::Test {
protected:
    void SetUp() override {
        mem::init();
        kernel::boot();
        ctrl::reset();
    }
    // One test registers a listener that captures a local vector by reference. That vector is gone
    // once the test body returns, so listeners are dropped before the kernel is halted.
    void TearDown() override {
        display::clearVblankListeners();
        kernel::halt();
    }
};

// ---- display

TEST_F(Services, VblankRunsAt5994HzInVirtualTime) {
    // Started explicitly so that t0 and v0 are read on a frame boundary. Reading them mid-frame
    // would make the first wait shorter and the 600-frame total inexact.
    display::init();
    u64 t0 = sceKernelGetSystemTimeWide();
    int v0 = sceDisplayGetVcount();
    for (int i = 0; i < 600; i++) ASSERT_EQ(sceDisplayWaitVblankStart(), 0);
    EXPECT_EQ(sceDisplayGetVcount() - v0, 600);
    // 600 frames at 59.94 Hz: 10.01 s, to the microsecond.
    EXPECT_EQ(sceKernelGetSystemTimeWide() - t0, 10010010u);
    // 59940 frames at 59.94 Hz last exactly 1000 s. This catches a rounded frame length adding up:
    // 59940 x 16683 would give 999979020, about 21 ms short.
    EXPECT_EQ(display::vblankTime(59940), 1000000000u);
    // Frames are 16683 or 16684 microseconds.
    for (u64 n = 0; n < 100; n++) {
        // The exact length is 16683.35 microseconds, so about every third gap between
        // whole-microsecond times is the longer one.
        u64 d = display::vblankTime(n + 1) - display::vblankTime(n);
        EXPECT_TRUE(d == 16683 || d == 16684) << n;
    }
}

TEST_F(Services, ScanLineCoversTheFrame) {
    // Lines the test up with a frame start, so the scan line reads 0 and the steps below stay
    // inside one frame.
    sceDisplayWaitVblankStart();
    EXPECT_EQ(sceDisplayGetCurrentHcount(), 0);
    EXPECT_EQ(sceDisplayIsVblank(), 1);
    int last = -1;
    bool rising = true;
    // 40 steps of 416 make 16640 microseconds, 43 short of a frame, so the line never wraps to 0
    // in the loop. Each step moves on about 7 lines, which is why equal readings count as a
    // failure too.
    for (int step = 0; step < 40; step++) {
        sceKernelDelayThread(416);  // ~1/40 of a frame
        int line = sceDisplayGetCurrentHcount();
        ASSERT_GE(line, 0);
        ASSERT_LE(line, 285);
        if (line <= last) rising = false;
        last = line;
    }
    EXPECT_TRUE(rising);
    EXPECT_GE(last, 280);
    // A vblank wait ends at the start of the next frame.
    sceDisplayWaitVblankStart();
    EXPECT_EQ(sceDisplayGetCurrentHcount(), 0);
    // About the middle of the frame, well past the blank, so the next sceDisplayWaitVblank has
    // something to wait for.
    sceKernelDelayThread(8000);
    EXPECT_EQ(sceDisplayIsVblank(), 0);
    int v = sceDisplayGetVcount();
    sceDisplayWaitVblank();  // not in the blank: waits for it
    EXPECT_EQ(sceDisplayGetVcount(), v + 1);
    sceDisplayWaitVblank();  // in the blank: returns at once
    EXPECT_EQ(sceDisplayGetVcount(), v + 1);
}

// Written by countCb and read by the tests. They outlive a single test, so each test that counts
// runs sets gCbRuns to 0 first.
int gCbRuns = 0;
int gCbArg = 0;
SceUID gCbThread = 0;

// The second parameter is the value given to the notification; the thread id is kept so that a
// test can prove the callback ran on its own thread.
int countCb(int, int arg, void*) {
    gCbRuns++;
    gCbArg = arg;
    gCbThread = sceKernelGetThreadId();
    return 0;
}

TEST_F(Services, VblankWaitWithCallbacksRunsThem) {
    gCbRuns = 0;
    SceUID cb = sceKernelCreateCallback("cb", countCb, nullptr);
    // Notified from interrupt work in the middle of the frame.
    kernel::addTimer(5000, [cb](u64) {
        sceKernelNotifyCallback(cb, 4);
        return u64(0);
    });
    sceDisplayWaitVblankStart();  // plain wait: the callback stays pending
    EXPECT_EQ(gCbRuns, 0);
    // Timer times are absolute system time, hence the added current time; the first timer could
    // pass a plain 5000 because the clock had just started from zero. 5000 microseconds falls well
    // before the next vblank.
    kernel::addTimer(sceKernelGetSystemTimeWide() + 5000, [cb](u64) {
        sceKernelNotifyCallback(cb, 5);
        return u64(0);
    });
    int v = sceDisplayGetVcount();
    sceDisplayWaitVblankStartCB();
    // The pending one runs as the wait begins, the second when it is notified.
    EXPECT_EQ(gCbRuns, 2);
    EXPECT_EQ(gCbArg, 5);
    EXPECT_EQ(gCbThread, sceKernelGetThreadId());
    EXPECT_EQ(sceDisplayGetVcount(), v + 1);  // and the wait still ended at the vblank
}

TEST_F(Services, FrameBufferSwitchesAtTheNextVblank) {
    std::vector<display::Shown> seen;
    // Adds one entry per vblank, so the size of seen also tells how many vblanks have passed.
    display::addVblankListener([&] { seen.push_back(display::shown()); });
    void* a = mem::ptr<void>(mem::kEdramBase);
    // 0x44000 is 512 x 272 pixels x 2 bytes, so b begins right behind a 16-bit frame at a.
    void* b = mem::ptr<void>(mem::kEdramBase + 0x44000);
    EXPECT_EQ(sceDisplaySetFrameBuf(a, 512, PSP_DISPLAY_PIXEL_FORMAT_5551, PSP_DISPLAY_SETBUF_IMMEDIATE), 0);
    EXPECT_EQ(display::shown().addr, mem::kEdramBase);
    EXPECT_EQ(sceDisplaySetFrameBuf(b, 512, PSP_DISPLAY_PIXEL_FORMAT_8888, PSP_DISPLAY_SETBUF_NEXTFRAME), 0);
    EXPECT_EQ(display::shown().addr, mem::kEdramBase);
    void* top = nullptr;
    int stride = 0, fmt = -1;
    // With a switch queued, IMMEDIATE answers with the buffer set last (b), while NEXTFRAME
    // answers with the one still on show (a) and its format.
    sceDisplayGetFrameBuf(&top, &stride, &fmt, PSP_DISPLAY_SETBUF_IMMEDIATE);
    EXPECT_EQ(top, b);
    sceDisplayGetFrameBuf(&top, &stride, &fmt, PSP_DISPLAY_SETBUF_NEXTFRAME);
    EXPECT_EQ(top, a);
    EXPECT_EQ(fmt, PSP_DISPLAY_PIXEL_FORMAT_5551);
    sceDisplayWaitVblankStart();
    ASSERT_EQ(seen.size(), 1u);
    // The listener already sees b, so a queued switch is applied before the listeners of that same
    // vblank run.
    EXPECT_EQ(seen[0].addr, mem::kEdramBase + 0x44000);
    EXPECT_EQ(seen[0].stride, 512);
    EXPECT_EQ(seen[0].format, PSP_DISPLAY_PIXEL_FORMAT_8888);
    // Bad arguments change nothing.
    EXPECT_LT(sceDisplaySetFrameBuf(a, 512, 4, 0), 0);
    EXPECT_LT(sceDisplaySetFrameBuf(a, 100, 1, 0), 0);
    // An array on the host's stack lies outside console memory and must be refused as a frame
    // buffer.
    int host[4];
    EXPECT_LT(sceDisplaySetFrameBuf(host, 512, 1, 0), 0);
    // The start address is valid, but the 0x1000 bytes left hold only 4 lines of 512 pixels at 2
    // bytes each. The whole frame has to fit, not just its first byte.
    EXPECT_LT(sceDisplaySetFrameBuf(mem::ptr<void>(mem::kEdramEnd - 0x1000), 512, 1, 0), 0);
    EXPECT_EQ(display::shown().addr, mem::kEdramBase + 0x44000);
    EXPECT_EQ(sceDisplaySetFrameBuf(nullptr, 0, 1, 0), 0);  // display off
    EXPECT_EQ(display::shown().addr, 0u);
}

struct SubLog {
    std::vector<int> calls;
};

// Packs slot and vblank count into one number: 3002 is slot 3 at vblank 2, and a plain 2 is slot 0
// at vblank 2.
int subHandler(int sub, void* arg) {
    static_cast<SubLog*>(arg)->calls.push_back(sub * 1000 + int(sceDisplayGetVcount()));
    return 0;
}

TEST_F(Services, VblankSubInterruptHandlersRunInSlotOrder) {
    SubLog log;
    auto h = reinterpret_cast<void*>(&subHandler);
    // Slot 3 is registered before slot 0 on purpose, so the order checked below can only come from
    // the slot numbers.
    EXPECT_EQ(sceKernelRegisterSubIntrHandler(PSP_VBLANK_INT, 3, h, &log), 0);
    EXPECT_EQ(sceKernelRegisterSubIntrHandler(PSP_VBLANK_INT, 0, h, &log), 0);
    // An occupied slot is refused even for the same handler and argument; it has to be released
    // first.
    EXPECT_EQ(sceKernelRegisterSubIntrHandler(PSP_VBLANK_INT, 0, h, &log), SCE_KERNEL_ERROR_FOUND_HANDLER);
    EXPECT_EQ(sceKernelRegisterSubIntrHandler(31, 0, h, &log), SCE_KERNEL_ERROR_ILLEGAL_INTRCODE);
    sceDisplayWaitVblankStart();
    EXPECT_TRUE(log.calls.empty());  // registered, not yet enabled
    EXPECT_EQ(sceKernelEnableSubIntr(PSP_VBLANK_INT, 3), 0);
    EXPECT_EQ(sceKernelEnableSubIntr(PSP_VBLANK_INT, 0), 0);
    sceDisplayWaitVblankStart();
    EXPECT_EQ(log.calls, (std::vector<int>{2, 3002}));
    EXPECT_EQ(sceKernelReleaseSubIntrHandler(PSP_VBLANK_INT, 3), 0);
    EXPECT_EQ(sceKernelReleaseSubIntrHandler(PSP_VBLANK_INT, 3), SCE_KERNEL_ERROR_NOTFOUND_HANDLER);
    // Releasing slot 3 leaves slot 0 enabled, so the third vblank adds just the entry 3.
    sceDisplayWaitVblankStart();
    EXPECT_EQ(log.calls, (std::vector<int>{2, 3002, 3}));
}

TEST_F(Services, EveryThreadWaitingForTheVblankIsNotADeadlock) {
    // Starts at 0 and is never signalled, so the wait below can end only by its timeout.
    SceUID s = sceKernelCreateSema("never", 0, 0, 1, nullptr);
    display::init();
    SceUInt timeout = 100000;  // the display's timer keeps time going
    EXPECT_EQ(sceKernelWaitSema(s, 1, &timeout), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    // The fifth vblank comes at 83416 microseconds and the sixth at 100100, just after the timeout
    // of 100000.
    EXPECT_EQ(sceDisplayGetVcount(), 5);
}

// ---- power

TEST_F(Services, PowerNotificationArrivesOnlyAtACallbackPointOnMain) {
    gCbRuns = 0;
    gCbThread = 0;
    SceUID cb = sceKernelCreateCallback("suspend", countCb, nullptr);
    ASSERT_EQ(scePowerRegisterCallback(0, cb), 0);
    EXPECT_EQ(scePowerRegisterCallback(0, cb), SCE_POWER_ERROR_SLOT_USED);
    EXPECT_EQ(scePowerRegisterCallback(-1, cb), 1);  // first free slot
    // Frees the second slot so that the event below reaches the callback through slot 0 alone.
    EXPECT_EQ(scePowerUnregisterCallback(1), 0);
    // Injects from another host thread, as a front end would. The join makes sure the event is
    // posted before the waits start, so a count of 0 after them means it is pending, not late.
    std::thread front([] { power::inject(PSP_POWER_CB_SUSPENDING | PSP_POWER_CB_AC_POWER); });
    front.join();
    sceKernelDelayThread(1000);  // a plain wait is no callback point
    sceDisplayWaitVblankStart();
    EXPECT_EQ(gCbRuns, 0);
    // Returns 1 when a callback ran and 0 when nothing was pending, as the last check of this test
    // shows.
    EXPECT_EQ(sceKernelCheckCallback(), 1);
    EXPECT_EQ(gCbRuns, 1);
    EXPECT_EQ(u32(gCbArg), PSP_POWER_CB_SUSPENDING | PSP_POWER_CB_AC_POWER);
    EXPECT_EQ(gCbThread, sceKernelGetThreadId());
    // Unregistered: no more deliveries.
    EXPECT_EQ(scePowerUnregisterCallback(0), 0);
    power::inject(PSP_POWER_CB_RESUMING);
    EXPECT_EQ(sceKernelCheckCallback(), 0);
}

TEST_F(Services, PowerClocksLocksAndVolatileMemory) {
    EXPECT_EQ(scePowerSetClockFrequency(333, 333, 166), 0);
    EXPECT_EQ(scePowerGetCpuClockFrequencyInt(), 333);
    EXPECT_EQ(scePowerGetBusClockFrequencyInt(), 166);
    EXPECT_EQ(scePowerSetClockFrequency(222, 222, 111), 0);
    EXPECT_EQ(scePowerGetPllClockFrequencyInt(), 222);
    // A refused setting leaves the earlier clocks in force: the PLL still reads 222 afterwards.
    EXPECT_LT(scePowerSetClockFrequency(400, 333, 166), 0);
    EXPECT_EQ(scePowerGetPllClockFrequencyInt(), 222);
    scePowerLock(0);
    EXPECT_EQ(power::lockCount(), 1);
    scePowerUnlock(0);
    EXPECT_EQ(power::lockCount(), 0);
    EXPECT_EQ(scePowerTick(0), 0);
    EXPECT_EQ(sceKernelPowerTick(6), 0);
    // Both tick functions feed the same counter.
    EXPECT_EQ(power::tickCount(), 2u);

    void* base = nullptr;
    int size = 0;
    ASSERT_EQ(sceKernelVolatileMemTryLock(0, &base, &size), 0);
    EXPECT_EQ(mem::addrOf(base), 0x08400000u);
    EXPECT_EQ(size, 4 * 1024 * 1024);
    // A second try fails at once instead of waiting, even from the thread that holds the lock.
    EXPECT_EQ(sceKernelVolatileMemTryLock(0, &base, &size), SCE_KERNEL_ERROR_POWER_VMEM_IN_USE);
    EXPECT_EQ(sceKernelVolatileMemUnlock(0), 0);
    EXPECT_EQ(sceKernelVolatileMemUnlock(0), SCE_KERNEL_ERROR_POWER_VMEM_NOT_LOCKED);
    // The busy flag makes the try fail with the same error as a held lock, although nobody has
    // locked the memory through the kernel call.
    power::setVolatileMemBusy(true);
    EXPECT_EQ(sceKernelVolatileMemTryLock(0, &base, &size), SCE_KERNEL_ERROR_POWER_VMEM_IN_USE);
    power::setVolatileMemBusy(false);
}

// ---- ctrl

TEST_F(Services, PadSampleAndHold) {
    EXPECT_EQ(sceCtrlSetSamplingCycle(0), 0);
    // The setter returns the mode that was in force before, which is digital after a reset.
    EXPECT_EQ(sceCtrlSetSamplingMode(PSP_CTRL_MODE_ANALOG), PSP_CTRL_MODE_DIGITAL);
    SceCtrlData d{};
    EXPECT_EQ(sceCtrlReadBufferPositive(&d, 1), 1);
    EXPECT_EQ(d.Buttons, 0u);
    EXPECT_EQ(d.Lx, 128);
    EXPECT_EQ(d.Ly, 128);
    std::thread front([] { ctrl::setInput(PSP_CTRL_CROSS | PSP_CTRL_LEFT, 10, 250); });
    front.join();
    sceKernelDelayThread(1234);
    EXPECT_EQ(sceCtrlReadBufferPositive(&d, 1), 1);
    EXPECT_EQ(d.Buttons, PSP_CTRL_CROSS | PSP_CTRL_LEFT);
    EXPECT_EQ(d.Lx, 10);
    EXPECT_EQ(d.Ly, 250);
    // The stamp is the system time of the read. Nothing but the 1234 microsecond delay has moved
    // the clock since boot.
    EXPECT_EQ(d.TimeStamp, 1234u);
    // With HOLD set the buttons still come through, but the stick reads as centred (128, 128)
    // whatever position was given.
    ctrl::setInput(PSP_CTRL_HOLD | PSP_CTRL_START, 10, 250);
    EXPECT_EQ(sceCtrlPeekBufferPositive(&d, 1), 1);
    EXPECT_EQ(d.Buttons, PSP_CTRL_HOLD | PSP_CTRL_START);
    EXPECT_EQ(d.Lx, 128);
    EXPECT_EQ(d.Ly, 128);
    EXPECT_LT(sceCtrlReadBufferPositive(&d, 0), 0);
    EXPECT_LT(sceCtrlReadBufferPositive(nullptr, 1), 0);
    EXPECT_LT(sceCtrlSetSamplingMode(2), 0);
}

// ---- rtc

TEST_F(Services, ClockIsAFixedDatePlusSystemTime) {
    ScePspDateTime a{}, b{};
    ASSERT_EQ(sceRtcGetCurrentClockLocalTime(&a), 0);
    ScePspDateTime start = rtc::fixedStart();
    EXPECT_EQ(std::memcmp(&a, &start, sizeof a), 0);
    sceKernelDelayThread(90 * 1000000 + 250);  // 1 min 30 s and a bit
    ASSERT_EQ(sceRtcGetCurrentClockLocalTime(&b), 0);
    // Only minutes and seconds are compared, so this holds as long as the fixed start is not
    // within 90 s of the end of an hour. The next check also needs it to have 0 microseconds.
    EXPECT_EQ(b.minute * 60 + b.second - (a.minute * 60 + a.second), 90);
    EXPECT_EQ(b.microsecond, 250u);
    u64 ta = 0, tb = 0;
    ASSERT_EQ(sceRtcGetTick(&a, &ta), 0);
    ASSERT_EQ(sceRtcGetTick(&b, &tb), 0);
    EXPECT_EQ(tb - ta, 90000250u);
    u64 now = 0;
    sceRtcGetCurrentTick(&now);
    // No virtual time passes between the service calls above, so the current tick equals that of
    // the date read before.
    EXPECT_EQ(now, tb);
    // A second boot reads the same dates.
    kernel::halt();
    // Booting puts system time back to zero, which brings the clock back to its fixed start.
    kernel::boot();
    ScePspDateTime c{};
    sceRtcGetCurrentClockLocalTime(&c);
    EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
}

// Ticks are microseconds since 1 January of year 1, so 1970 lies 719162 days x 86400 s further on.
// These conversions run without the fixture, as they need no booted kernel. The 2000 case is the
// last microsecond of a leap day.
TEST(RtcConversions, TicksAndDatesRoundTrip) {
    struct {
        ScePspDateTime t;
        u64 tick;
    } cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, 62135596800000000ull},
        {{2000, 2, 29, 23, 59, 59, 999999}, 63087465599999999ull},
        {{2010, 6, 1, 12, 0, 0, 0}, 63410990400000000ull},
    };
    for (auto& c : cases) {
        u64 tick = 0;
        ASSERT_EQ(sceRtcGetTick(&c.t, &tick), 0);
        EXPECT_EQ(tick, c.tick);
        ScePspDateTime back{};
        ASSERT_EQ(sceRtcSetTick(&back, &tick), 0);
        EXPECT_EQ(std::memcmp(&back, &c.t, sizeof back), 0) << c.t.year;
    }
    ScePspDateTime bad[] = {{2010, 2, 29, 0, 0, 0, 0}, {2010, 13, 1, 0, 0, 0, 0}, {2010, 1, 1, 24, 0, 0, 0},
                            {0, 1, 1, 0, 0, 0, 0},     {2010, 1, 1, 0, 0, 0, 1000000}};
    for (auto& t : bad) {
        // A marker value: a refused date must leave the output as it was.
        u64 tick = 7;
        EXPECT_LT(sceRtcGetTick(&t, &tick), 0);
        EXPECT_EQ(tick, 7u);
    }
    EXPECT_EQ(sceRtcGetDayOfWeek(2010, 6, 1), 2);  // a Tuesday
    EXPECT_EQ(sceRtcGetDaysInMonth(2000, 2), 29);
    // Century years are leap years only when divisible by 400, so 2000 has the extra day and 1900
    // does not.
    EXPECT_EQ(sceRtcGetDaysInMonth(1900, 2), 28);
}

// ---- disc, impose, utility, dmac

int gUmdStat = 0;
int umdCb(int, int stat, void*) {
    gUmdStat = stat;
    return 0;
}

TEST_F(Services, DiscActivatesAndBecomesReadable) {
    SceUID cb = sceKernelCreateCallback("JX_UMD_CALLBACK", umdCb, nullptr);
    EXPECT_EQ(sceUmdRegisterUMDCallBack(cb), 0);
    EXPECT_EQ(sceUmdCheckMedium(), 1);
    EXPECT_EQ(sceUmdWaitDriveStatCB(PSP_UMD_PRESENT, 1000), 0);
    u64 t0 = sceKernelGetSystemTimeWide();
    // The disc is present but not yet activated, so it is not readable and the wait uses up its
    // full 1000 microseconds.
    EXPECT_EQ(sceUmdWaitDriveStatWithTimer(PSP_UMD_READABLE, 1000), SCE_KERNEL_ERROR_WAIT_TIMEOUT);
    EXPECT_EQ(sceKernelGetSystemTimeWide() - t0, 1000u);
    EXPECT_LT(sceUmdActivate(1, "ms0:"), 0);
    EXPECT_EQ(sceUmdActivate(1, "disc0:"), 0);
    EXPECT_EQ(sceUmdWaitDriveStatCB(PSP_UMD_READABLE, 1000), 0);
    EXPECT_EQ(gUmdStat, PSP_UMD_PRESENT | PSP_UMD_INITED | PSP_UMD_READABLE);  // the callback ran in the wait
    EXPECT_NE(sceUmdGetDriveStat() & PSP_UMD_READABLE, 0);
    EXPECT_EQ(sceUmdDeactivate(2, "disc0:"), 0);
    EXPECT_EQ(sceUmdGetDriveStat() & PSP_UMD_READABLE, 0);
    EXPECT_EQ(sceUmdUnRegisterUMDCallBack(cb), 0);
    EXPECT_LT(sceUmdUnRegisterUMDCallBack(cb), 0);
}

TEST_F(Services, SystemParametersAndModules) {
    int v = -1;
    EXPECT_EQ(sceUtilityGetSystemParamInt(PSP_SYSTEMPARAM_ID_INT_LANGUAGE, &v), 0);
    EXPECT_EQ(v, 1);
    utility::setLanguage(0);
    sceUtilityGetSystemParamInt(PSP_SYSTEMPARAM_ID_INT_LANGUAGE, &v);
    EXPECT_EQ(v, 0);
    utility::setLanguage(12);  // not a system language: ignored
    sceUtilityGetSystemParamInt(PSP_SYSTEMPARAM_ID_INT_LANGUAGE, &v);
    EXPECT_EQ(v, 0);
    utility::setLanguage(1);
    EXPECT_LT(sceUtilityGetSystemParamInt(77, &v), 0);
    char name[8];
    utility::setNickname("LongNickname");
    // Eight bytes take seven characters and the terminator; a longer name is cut short and still
    // counts as success.
    EXPECT_EQ(sceUtilityGetSystemParamString(PSP_SYSTEMPARAM_ID_STRING_NICKNAME, name, sizeof name), 0);
    EXPECT_STREQ(name, "LongNic");
    utility::setNickname("Player");
    for (int m : {0x300, 0x301, 0x302, 0x303, 0x304}) EXPECT_EQ(sceUtilityLoadAvModule(m), 0);
    EXPECT_EQ(sceUtilityLoadUsbModule(0x200), 0);
    EXPECT_EQ(sceUtilityLoadModule(0x100), 0);
    EXPECT_EQ(sceImposeSetLanguageMode(1, 1), 0);
    int lang = -1, buttons = -1;
    sceImposeGetLanguageMode(&lang, &buttons);
    EXPECT_EQ(lang, 1);
    EXPECT_EQ(buttons, 1);
}

TEST_F(Services, DmaCopiesWithinConsoleMemoryOnly) {
    u8* a = mem::ptr<u8>(0x08400000);
    u8* b = mem::ptr<u8>(mem::kEdramBase + 0xCC000);
    for (int i = 0; i < 256; i++) a[i] = u8(i);
    EXPECT_EQ(sceDmacMemcpy(b, a, 256), 0);
    EXPECT_EQ(std::memcmp(a, b, 256), 0);
    // A plain forward byte copy would spread a[0] over the range and leave 0 in a[16]. The
    // expected 15 is the old a[15], read before it was overwritten.
    EXPECT_EQ(sceDmacMemcpy(a + 1, a, 16), 0);  // overlapping: as memmove
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[16], 15);
    u8 host[16] = {};
    EXPECT_EQ(sceDmacMemcpy(host, a, 16), SCE_DMAC_ERROR_ILLEGAL_ADDR);
    // Only 8 of the 16 bytes fit before the end of the memory, so the whole range is checked and
    // not just its start.
    EXPECT_EQ(sceDmacMemcpy(mem::ptr<u8>(mem::kEdramEnd - 8), a, 16), SCE_DMAC_ERROR_ILLEGAL_ADDR);
    EXPECT_EQ(host[0], 0);
    EXPECT_EQ(sceDmacTryMemcpy(b, a, 0), 0);
}

}  // namespace
