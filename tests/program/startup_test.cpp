/*
 * Runs the program's start-up, main loop and shutdown on the host and checks the trace they leave,
 * then the services start-up sets going. Some tests call sysMain, which does all three phases, and
 * stop it by an exit request or a frame limit; the others call sysStartup, send events or run
 * single frames, and end with sysShutdown. Power, exit and card notices are either handed straight
 * to their handler or queued for the kernel, which delivers them at a callback point. Module state
 * outlives a test, so the fixture resets it before each one, and the tests that need the sample
 * disc skip without it.
 */
#include "console/ctrl.h"
#include "console/impose.h"
#include "console/io.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/power.h"
#include "console/rtc.h"
#include "console/utility.h"
#include "gfx3d/display_frame.h"
#include "matchview/match_camera.h"
#include "program/data_install.h"
#include "program/frame.h"
#include "program/hooks.h"
#include "runtime/language.h"
#include "runtime/ms_monitor.h"
#include "runtime/pad.h"
#include "runtime/platform.h"
#include "runtime/settings.h"
#include "program/startup.h"
#include "runtime/task.h"
#include "sound/movie.h"
#include "sound/mp3_player.h"
#include "sound/sound_driver.h"
#include "sound/sound_front.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Prepares a booted console but does not start the program, because sysMain does that itself. A
// test that calls sysStartup on its own must therefore also call sysShutdown, before TearDown
// halts the kernel.
struct Startup : ::testing::Test {
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        io::reset();
        sysStartupResetForTest();
        sysSettingsResetForTest();
    }
    void TearDown() override {
        sysSetFlowStep(nullptr);
        kernel::halt();
    }
};

u32 gHookFrames = 0;
// Keeps the latest frame number and not a count of calls, so after a run it holds the number of
// the last frame the hook saw.
void hostHook(u32 frame) { gHookFrames = frame; }

int gFrames = 0;
void countAndQuit() {
    if (++gFrames == 300) sysRequestExit();
}

// The whole trace of a start-up, in order. The heap lines stand between the steps where they are
// written, and the tests compare for equality, so a step that is added, moved or renamed has to be
// changed here as well.
std::vector<std::string> expectedStartup() {
    return {
        "startup 1 power lock", "startup 2 clock frequencies", "startup 3 main thread id",
        "startup 4 exit hook", "startup 5 language lists", "startup 6 frame stamp",
        "startup 7 languages", "startup 8 callback state", "startup 9 memory",
        "startup 10 power hook", "startup 11 first power notice", "startup 12 services",
        "startup 13 system params", "startup 14 flow reset", "startup 15 pad",
        "startup 16 memory card monitor", "startup 17 task list", "startup 18 archive buffer sizes",
        "startup 19 archive file system", "startup 20 av modules",
        "startup 21 sound output", "heap 26", "heap 1",
        "startup 22 archive binds", "startup 23 usb module",
        "startup 24 sound front end", "heap 26", "heap 1", "heap 2",
        "startup 25 overlays", "startup 26 camera", "startup 27 match camera handler",
        "startup 28 text", "startup 29 stadium effects",
        "startup 30 player models", "heap 1", "heap 2",
        "startup 31 menu system", "heap 2",
        "startup 32 fade", "startup 33 user records", "heap 1", "startup 34 power unlock",
    };
}

// The built sample disc as "disc0:"; false when there is none.
bool useSampleDisc() {
    std::filesystem::path disc = std::filesystem::path(QAL_BINARY_DIR) / "disc";
    // The folder alone is not enough, it must hold PSP_GAME. When it does not, the root is left as
    // it was and the caller has to skip.
    if (!std::filesystem::exists(disc / "PSP_GAME")) return false;
    io::setRoot("disc0:", disc.string());
    return true;
}

const std::vector<std::string> kShutdownTrace = {"shutdown install", "shutdown user records", "shutdown pad",
                                                  "shutdown services", "shutdown archives",
                                                  "shutdown sound output", "shutdown language lists"};

TEST_F(Startup, MainRunsStartupFramesAndShutdownInOrder) {
    if (!useSampleDisc()) GTEST_SKIP() << "no sample disc";
    gFrames = 0;
    // Both the flow step and the host hook go in before sysMain, which returns only after
    // shutdown; start-up keeps them.
    sysSetFlowStep(countAndQuit);
    gHookFrames = 0;
    sysSetHostFrameHook(hostHook);
    EXPECT_EQ(sysMain(), 0);
    EXPECT_EQ(gFrames, 300);
    EXPECT_EQ(gHookFrames, 300u);
    EXPECT_EQ(sysFatalMessage(), "");
    std::vector<std::string> expect = expectedStartup();
    expect.insert(expect.end(), kShutdownTrace.begin(), kShutdownTrace.end());
    // Shutdown follows directly on start-up in the trace, so the 300 frames between them must add
    // no line of their own.
    EXPECT_EQ(sysTraceLines(), expect);
    // What start-up left behind.
    EXPECT_GT(sysMainThreadId(), 0);
    EXPECT_EQ(mcmSettings()->modeCallback, mcmChangeMode);
    EXPECT_EQ(rtbLangListCount(0), 0);   // cleared by shutdown
    const MainArenaRecord& a = sysMainArena();
    EXPECT_EQ(a.start, mem::kClibHeapBase);
    EXPECT_EQ(a.cur, a.start);
    // The arena is 2038 KiB, that is 2,086,912 bytes, and with cur equal to start nothing of it is
    // in use after shutdown.
    EXPECT_EQ(a.end - a.start, 2038u * 1024);
}

// A disc that lacks an archive start-up binds: start-up ends, no frame runs,
// the shutdown runs in order and the program ends with 1, saying which archive.
TEST_F(Startup, AMissingArchiveStopsTheProgramBeforeItsFirstFrame) {
    namespace fs = std::filesystem;
    fs::path built = fs::path(QAL_BINARY_DIR) / "disc";
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path top = fs::temp_directory_path() / ("qal_sys_disc_" + std::to_string(::getpid()));
    // With no file named, the disc folder stays empty and the message names 0SOUND.cpk. The other
    // two cases copy the sample disc and take one archive away, so the message must name just that
    // one.
    struct { const char* remove; const char* says; } cases[] = {
        {nullptr, "disc0:/PSP_GAME/USRDIR/0SOUND.cpk"},     // an empty disc folder
        {"STEXT.cpk", "disc0:/PSP_GAME/USRDIR/STEXT.cpk"},  // the text language's archive
        {"OVER.cpk", "disc0:/PSP_GAME/USRDIR/OVER.cpk"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.says);
        // Each pass starts from an empty folder; otherwise STEXT.cpk, removed in the second case,
        // could not be told from the archive missing in the third.
        fs::remove_all(top);
        fs::create_directories(top);
        if (c.remove) {
            if (!fs::exists(built / "PSP_GAME")) GTEST_SKIP() << "no sample disc";
            fs::copy(built, top, fs::copy_options::recursive);
            fs::remove(top / "PSP_GAME/USRDIR" / c.remove);
        }
        io::setRoot("disc0:", top.string());
        // The fixture reset this state only for the first pass. The trace and the fatal message
        // are compared afresh in each one, so what the previous sysMain left has to go.
        sysStartupResetForTest();
        sysSettingsResetForTest();
        gFrames = 0;
        sysSetFlowStep(countAndQuit);
        EXPECT_EQ(sysMain(), 1);
        EXPECT_EQ(gFrames, 0);
        EXPECT_NE(sysFatalMessage().find(c.says), std::string::npos) << sysFatalMessage();
        EXPECT_NE(sysFatalMessage().find("cannot be bound"), std::string::npos) << sysFatalMessage();
        std::vector<std::string> expect = expectedStartup();
        // The trace is the full one even though an archive failed: start-up goes through all 34
        // steps, and the failure shows only in the missing frames, the message and the result 1.
        expect.insert(expect.end(), kShutdownTrace.begin(), kShutdownTrace.end());
        EXPECT_EQ(sysTraceLines(), expect);
    }
    fs::remove_all(top);
}

TEST_F(Startup, RunsOnTheSampleDisc) {
    std::filesystem::path disc = std::filesystem::path(QAL_BINARY_DIR) / "disc";
    if (!std::filesystem::exists(disc / "PSP_GAME")) GTEST_SKIP() << "no sample disc in " << disc;
    io::setRoot("disc0:", disc.string());
    // The game flow runs as it is: only the frame limit ends the run.
    sysSetFrameLimit(300);
    gHookFrames = 0;
    sysSetHostFrameHook(hostHook);
    EXPECT_EQ(sysMain(), 0);
    EXPECT_EQ(gHookFrames, 300u);
    std::vector<std::string> expect = expectedStartup();
    // The real game flow may add trace lines after start-up, so only the beginning is compared.
    // The size is asserted first because the range below would otherwise run past the end of a
    // shorter trace.
    ASSERT_GE(sysTraceLines().size(), expect.size());
    EXPECT_EQ(std::vector<std::string>(sysTraceLines().begin(), sysTraceLines().begin() + long(expect.size())), expect);
}

TEST_F(Startup, FrameLimitAndHostHook) {
    if (!useSampleDisc()) GTEST_SKIP() << "no sample disc";
    gHookFrames = 0;
    sysSetHostFrameHook(hostHook);
    sysSetFrameLimit(5);
    EXPECT_EQ(sysMain(), 0);
    EXPECT_EQ(gHookFrames, 5u);
    // Reaching the limit leaves the exit request set, just as a request from the flow step would.
    EXPECT_TRUE(sysExitRequested());
}

TEST_F(Startup, StartupState) {
    sysStartup();
    EXPECT_EQ(sysFirstPowerNotice(), 1);
    EXPECT_EQ(sysBlock().startupWord, 1u);
    // This is the total over all parts that add tasks in start-up, so a new frame task changes the
    // number.
    EXPECT_EQ(tskCount(), 45);   // the menu hook list runs as a frame task too
    EXPECT_EQ(gfxGetFallbackArea(), 8);
    EXPECT_EQ(gfxGetDisplayParam(), 2);
    EXPECT_GE(sysPowerCallbackId(), 0);
    EXPECT_GE(sysExitCallbackId(), 0);
    for (const SysModuleEntry* e = sysAvModuleTable(); e->name; ++e) EXPECT_EQ(e->result, 0) << e->name;
    // The table's order is checked and not only its content: it is not sorted by id, 0x301
    // standing before 0x300 and 0x303 before 0x302. An entry without a name ends it.
    const u32 ids[] = {0x301, 0x300, 0x303, 0x302, 0x304};
    int n = 0;
    for (const SysModuleEntry* e = sysAvModuleTable(); e->name; ++e, ++n) EXPECT_EQ(e->id, ids[n]);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(sysUsbModuleTable()[0].id, 0x200u);
    EXPECT_EQ(sysUsbModuleTable()[0].kind, 2u);
    EXPECT_EQ(umdGetDriveState() >= 0, true);
    sysShutdown();
}

// A started program whose first power notice is already used up. The first one is treated
// differently when it carries switch bits only, so without this the tests below would depend on
// which event they send first. The low bits carry the battery level, here 80.
struct PowerEvents : Startup {
    void SetUp() override {
        Startup::SetUp();
        sysStartup();
        sysPowerEvent(SYS_POWER_BATTERY_PRESENT | 80);  // the first notice after start-up
    }
    void TearDown() override {
        sysShutdown();
        Startup::TearDown();
    }
};

TEST_F(PowerEvents, StandbyReleasesAndSavesCardFlags) {
    msMonCallback(0, 2, nullptr);      // card taken out: all three flags set
    // Leaves the flags at 0, 1, 1 for the standby to save. The second removal below sets them to
    // 1, 1, 1, and resume complete must bring them to 0, 0, 1.
    msMonClearChanged(0);
    sysPowerEvent(SYS_POWER_STANDBY);
    EXPECT_EQ(sysIsSuspended(), 1);
    EXPECT_EQ(sysIsAwake(), 0);
    EXPECT_EQ(gfxGetVolatileState(), 1);  // released: the lists run on the fallback area
    EXPECT_EQ(gfxIsVolatileLent(), 0);
    EXPECT_EQ(sdrvTickHold(), 0);      // only suspending holds the driver tick
    // Resume complete: flag 0 was clear when saved, so it is cleared; 1 always; 2 kept.
    msMonCallback(0, 2, nullptr);
    sysPowerEvent(SYS_POWER_RESUME_COMPLETE);
    EXPECT_EQ(msMonGetChanged(0), 0);
    EXPECT_EQ(msMonGetChanged(1), 0);
    EXPECT_EQ(msMonGetChanged(2), 1);
    EXPECT_EQ(sysIsSuspended(), 0);
    EXPECT_EQ(sysIsAwake(), 1);
    EXPECT_EQ(gfxGetVolatileState(), 2);
    EXPECT_EQ(sysResumedAfterSleep(), 1u);
    EXPECT_EQ(mp3PowerNotice(), 2);
}

TEST_F(PowerEvents, SecondSuspendDoesOnlyTheTail) {
    sysPowerEvent(SYS_POWER_SUSPENDING);
    EXPECT_EQ(gfxGetVolatileState(), 1);
    EXPECT_EQ(mp3PowerNotice(), 1);
    EXPECT_EQ(sdrvTickHold(), 1);
    gfxVolatileAcquire();              // would be released again by a first suspend
    // Takes back the player's suspend notice, so the 1 read below can only come from the second
    // suspend event.
    mp3NotifyResume();
    sysPowerEvent(SYS_POWER_SUSPENDING);
    EXPECT_EQ(gfxGetVolatileState(), 2);
    EXPECT_EQ(mp3PowerNotice(), 1);    // the tail still runs
    EXPECT_EQ(sysIsAwake(), 0);
    // Resuming starts the indicator and notes the resume (the note is armed by
    // the mode overlays); resume complete ends it.
    instArmResumeNote(1);
    sysPowerEvent(SYS_POWER_RESUMING);
    EXPECT_EQ(gfxIsResuming(), 1);
    EXPECT_EQ(instResumeNote(), 2);
    // The note is armed from outside the power code, so it is disarmed here and not left for later
    // tests.
    instArmResumeNote(0);
    sysPowerEvent(SYS_POWER_RESUME_COMPLETE);
    EXPECT_EQ(gfxIsResuming(), 0);
    EXPECT_EQ(sdrvTickHold(), 0);
}

TEST_F(PowerEvents, ResumeRaisesNoticesOnlyWithoutGuard) {
    ASSERT_EQ(sysNoticeGuard(), 1u);   // set at load
    sysPowerEvent(SYS_POWER_SUSPENDING);
    sysPowerEvent(SYS_POWER_RESUME_COMPLETE);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sysNoticeBytes()[i], 0);
    // Clearing the notices also opens the guard. The next resume then raises all four bytes and
    // closes it again, so notices are raised once for each clearing, however many resumes follow.
    sysClearNotices();
    EXPECT_EQ(sysNoticeGuard(), 0u);
    sysPowerEvent(SYS_POWER_SUSPENDING);
    sysPowerEvent(SYS_POWER_RESUME_COMPLETE);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sysNoticeBytes()[i], 1);
    EXPECT_EQ(sysNoticeGuard(), 1u);
}

TEST_F(PowerEvents, SwitchOnlyNotificationsRelease) {
    struct { u32 flags; s8 state; } cases[] = {
        {0, 1},                                // switch bits only: released onto the fallback area
        {0x4000, 1},                           // another switch bit
        {SYS_POWER_EXTERNAL, 2},               // external power: nothing
        {SYS_POWER_BATTERY_LOW, 2},
        {SYS_POWER_BATTERY_PRESENT, 2},
        {5, 2},                                // a battery level
    };
    for (auto c : cases) {
        // Brings the state back to 2 before each case; after a case that releases, it would
        // otherwise still be 1 and the next result would mean nothing.
        gfxVolatileAcquire();
        sysPowerEvent(c.flags);
        EXPECT_EQ(gfxGetVolatileState(), c.state) << std::hex << c.flags;
        EXPECT_EQ(sysIsSuspended(), 0);
    }
}

TEST_F(Startup, FirstSwitchOnlyNoticeKeepsVolatileMemory) {
    // Uses the plain fixture because PowerEvents has already spent the first notice. The same
    // event is sent twice: the first only takes the mark from 1 to 0 and leaves the state at 2,
    // the second releases and gives 1.
    sysStartup();
    sysPowerEvent(0);
    EXPECT_EQ(gfxGetVolatileState(), 2);
    EXPECT_EQ(sysFirstPowerNotice(), 0);
    sysPowerEvent(0);
    EXPECT_EQ(gfxGetVolatileState(), 1);
    sysShutdown();
}

TEST_F(Startup, ExitRequestDuringMovieAbortsTheMovie) {
    sysStartup();
    // The count is compared by difference, since it may not start at zero.
    u32 aborts = movAbortCount();
    sysSetMovieActive(1);
    // The exit callback runs on the main thread at its next callback point.
    ASSERT_GE(sceKernelNotifyCallback(sysExitCallbackId(), 0), 0);
    sceKernelCheckCallback();
    EXPECT_EQ(movAbortCount(), aborts + 1);
    EXPECT_TRUE(sysExitRequested());        // the host ends the loop instead of the game
    sysSetMovieActive(0);
    // The same request with no movie active must leave the abort count alone.
    sysOnExitRequest();
    EXPECT_EQ(movAbortCount(), aborts + 1);
    sysShutdown();
}

TEST_F(Startup, KernelWrappersReportTheKernel) {
    // Created with one free place out of one, so the wait returns at once and takes the count to
    // 0. A second wait before the signal would block the test.
    SceUID s = knCreateSema(1, 1);
    ASSERT_GT(s, 0);
    EXPECT_EQ(knWaitSema(s), 0);
    // Zeroed first, so the size of 56 must have been written by the call.
    SceKernelSemaInfo info{};
    EXPECT_EQ(knReferSema(s, &info), 0);
    EXPECT_EQ(info.size, 56u);
    EXPECT_EQ(info.currentCount, 0);
    EXPECT_EQ(std::string(info.name), "jx sema");
    EXPECT_EQ(knSignalSema(s), 0);
    EXPECT_EQ(knDeleteSema(s), 0);
    EXPECT_LT(knSignalSema(s), 0);
    EXPECT_LT(knWaitSema(s), 0);
    EXPECT_LT(knDeleteSema(s), 0);
    static int ran = 0;
    ran = 0;
    // A lower number is a higher priority, so at 20 the thread runs before knStartThread returns.
    // It then sleeps and does not end, which leaves a live thread to kill; the second kill fails
    // because the id is gone.
    SceUID t = knStartThread("probe", [](SceSize, void*) -> int {
        ran = 1;
        sceKernelSleepThread();
        return 0;
    }, 0x1000, 20);
    ASSERT_GT(t, 0);
    EXPECT_EQ(ran, 1);                 // higher priority: ran at once
    EXPECT_EQ(knKillThread(t), 0);
    EXPECT_LT(knKillThread(t), 0);
    // Created but never started: knKillThread must accept such a thread too.
    SceUID c = knCreateThread("idle", [](SceSize, void*) -> int { return 0; }, 0x1000, 40);
    EXPECT_GT(c, 0);
    EXPECT_EQ(knKillThread(c), 0);
}

TEST_F(Startup, NoticesSpareWordsAndCallbackState) {
    sysClearNotices();
    sysRaiseNotices();
    EXPECT_EQ(sysNoticeBytes()[3], 1);
    sysNoticeBytes()[3] = 0;
    sysRaiseNotices();                 // guard set: nothing
    EXPECT_EQ(sysNoticeBytes()[3], 0);
    sysSetSpareWord(1, 7);
    EXPECT_EQ(sysGetSpareWord(1), 7u);
    sysSetPlayerLockFlag(1);
    EXPECT_EQ(sysGetPlayerLockFlag(), 1u);
    sysSetCallbackState(3);
    // The state is kept at index 4 of the callback state array.
    EXPECT_EQ(sysCallbackState()[4], 3);
}

}  // namespace

namespace {

TEST_F(Startup, CardEjectSetsChangeFlagsAtCallbackPoint) {
    sysStartup();
    EXPECT_EQ(msMonGetChanged(0), 0);
    io::setCardInserted(false);
    sceKernelCheckCallback();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(msMonGetChanged(i), 1) << i;
    // There are three flags, 0 to 2; index 3 reads as 0 even after a removal has set the others.
    EXPECT_EQ(msMonGetChanged(3), 0);
    msMonClearChanged(3);
    msMonClearChanged(1);
    EXPECT_EQ(msMonGetChanged(1), 0);
    // The card state belongs to the simulated console, so the card goes back in for whatever runs
    // next.
    io::setCardInserted(true);
    sysShutdown();
}

}  // namespace

namespace {

TEST_F(Startup, LanguageWordsFollowEverySystemLanguage) {
    // Indexed by system language: 5 gives 3, 7 gives 10 and the other ten give 4. The language
    // list is built again in each round because sysInitLanguage is to see the new system setting.
    const u32 expected[12] = {4, 4, 4, 4, 4, 3, 4, 10, 4, 4, 4, 4};
    for (int sys = 0; sys < 12; ++sys) {
        utility::setLanguage(sys);
        rtbLangListBuild();
        prgInstallHooks();
        sysInitLanguage();
        EXPECT_EQ(cfgGet(0), expected[sys]) << sys;
        EXPECT_EQ(cfgGet(1), expected[sys]) << sys;
        EXPECT_EQ(sndGetLanguage(), int(expected[sys]));
    }
    utility::setLanguage(1);
}

TEST_F(Startup, PowerNoticeArrivesAtTheFrameEnd) {
    sysStartup();
    sysFrame();
    EXPECT_EQ(cfgGet(4), 0u);            // measured before the vblank wait: the work took no virtual time
    // Injecting only queues the notice. The state changes inside the next sysFrame, so code that
    // runs earlier in that frame still sees the program awake.
    power::inject(SYS_POWER_SUSPENDING);
    EXPECT_EQ(sysIsSuspended(), 0);      // not before a callback point
    sysFrame();
    EXPECT_EQ(sysIsSuspended(), 1);
    EXPECT_EQ(gfxGetVolatileState(), 1);
    power::inject(SYS_POWER_RESUME_COMPLETE);
    sysFrame();
    EXPECT_EQ(sysIsSuspended(), 0);
    EXPECT_EQ(gfxGetVolatileState(), 2);
    sysShutdown();
}

TEST_F(Startup, PadReadsTheControllerFromTheSecondFrame) {
    sysStartup();
    ctrl::reset();
    // The stick is centred at 128 across and pushed fully down at 255. The plain held word shows
    // only the button, while the extended one adds the stick as a direction bit.
    ctrl::setInput(PSP_CTRL_CROSS, 128, 255);
    sysFrame();
    EXPECT_EQ(padGetHeld(0), 0u);        // configuration pass
    sysFrame();
    EXPECT_EQ(padGetHeld(0), u32(PAD_CROSS));
    EXPECT_EQ(padGetPressed(0), u32(PAD_CROSS));
    EXPECT_EQ(padGetExtHeld(0), u32(PAD_CROSS) | PAD_LS_DOWN);
    ctrl::setInput(PSP_CTRL_CROSS | PSP_CTRL_HOLD, 128, 255);
    sysFrame();
    EXPECT_EQ(padGetExtHeld(0), u32(PAD_CROSS));   // HOLD centres the stick
    ctrl::reset();
    sysShutdown();
}

TEST_F(Startup, ClockRecordFromTheConsoleClock) {
    // The fixture has already booted the kernel, so the date is set first and the kernel booted
    // again to take it up.
    rtc::setFixedStart(ScePspDateTime{2009, 3, 7, 10, 20, 30, 0});
    kernel::boot();   // the clock starts at the fixed date
    u8 rec[8];
    // The fill shows which bytes the call leaves alone: byte 4 must still be 0xAA. The others hold
    // 30 seconds, 20 minutes, 10 hours, then day 7, month 3 and the year 2009 as 9.
    std::memset(rec, 0xAA, sizeof rec);
    ASSERT_EQ(pltReadClock(rec), 1);
    const u8 expect[8] = {0, 30, 20, 10, 0xAA, 7, 3, 9};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rec[i], expect[i]) << i;
}

}  // namespace

namespace {

TEST_F(Startup, DialogLanguageFollowsTheTextLanguage) {
    sysStartup();
    int lang = -1, buttons = -1;
    sceImposeGetLanguageMode(&lang, &buttons);
    EXPECT_EQ(lang, 3);      // text language 4 -> system code 3
    EXPECT_EQ(buttons, 1);
    cfgSet(1, 7);
    // Zeroed so that the 10 read below must have been sent by sysReadSystemParams for text
    // language 7.
    sceImposeSetLanguageMode(0, 0);
    sysReadSystemParams();
    sceImposeGetLanguageMode(&lang, &buttons);
    EXPECT_EQ(lang, 10);
    // A language changed elsewhere therefore stays as it is, here 0, for as long as the text
    // language is the one last sent.
    sceImposeSetLanguageMode(0, 0);   // accepted once: not sent again while unchanged
    sysReadSystemParams();
    sceImposeGetLanguageMode(&lang, nullptr);
    EXPECT_EQ(lang, 0);
    sysShutdown();
}

}  // namespace
