// The mixer output threads on a running kernel, in virtual time.
#include "sound_rig.h"

#include "console/audio.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/sas.h"

using srig::sid;

namespace {

struct Running {
    srig::Rig banks;
    Running() {
        banks.add({2, false, 0, 60, 127, 127, {}});
        banks.tx = sbw::txBuild(banks.entries);
        banks.hx = sbw::hxBuild(banks.bank);
        audio::reset();
        audio::openCapture();
        logCapture(true);
        logClearCaptured();
        kernel::boot();
    }
    ~Running() {
        sdrvShutdown();
        kernel::halt();
        audio::close();
        audio::reset();
        logCapture(false);
    }
    void registerBanks() {
        sdrvSetBankHeader(3, banks.tx.data(), u32(banks.tx.size()));
        sdrvSetBankTableA(3, banks.hx.data(), u32(banks.hx.size()));
        sdrvSetBankTableC(3, const_cast<u8*>(banks.body.bytes().data()), u32(banks.body.bytes().size()));
        const SoundRequest r = {0x2200002c, 3 | 3 << 8 | 3 << 16 | 3u << 24, 0, 0};
        sdrvSubmit(r.id | 1u << 21, &r);
    }
};

}  // namespace

TEST(MixerThreads, TickAndMixRunOnTheAlarmAndTheOutput) {
    Running r;
    sdrvStart();
    SD_driverSetup();
    r.registerBanks();
    EXPECT_EQ(sdrvInit(), 0);  // already running: nothing new
    sdrvResetAlarmCount();
    const SoundRequest play = {sid(6, 3, 0, 0, 2), 0x7f0040, 1, 0};
    sdrvSubmit(play.id | 1u << 21, &play);
    sceKernelDelayThread(1000000);
    EXPECT_NEAR(double(sdrvGetAlarmCount()), 80, 1);
    EXPECT_NEAR(double(audio::framesConsumed()), 44100, 300);
    const std::vector<s16> pcm = audio::captured();
    int loud = 0;
    for (s16 v : pcm) loud += v > 2000 || v < -2000;
    EXPECT_GT(loud, 20000);  // the one-shot sounds through the mix thread's writes
    // The power hold stops ticks, not the mix.
    sdrvSetTickHold(1);
    const u32 keyedBefore = gSdrv.serial;
    sdrvSubmit(play.id | 1u << 21, &play);
    sceKernelDelayThread(100000);
    EXPECT_EQ(gSdrv.queueCount, 1u);
    EXPECT_EQ(gSdrv.serial, keyedBefore + 1);
    EXPECT_EQ(sdrvShutdown(), 1);  // ends the held tick thread too
    EXPECT_EQ(sdrvShutdown(), 0);
    sdrvSetTickHold(0);
    EXPECT_EQ(sdrvInit(), 0);      // and starts again
}

TEST(MixerThreads, FailedStartIsReportedAndCanBeRetried) {
    Running r;
    ASSERT_EQ(__sceSasInit(256, 32, 0, 44100), 0);  // someone holds the mixer
    sdrvReset();
    EXPECT_EQ(sdrvInit(), -1);
    EXPECT_TRUE(logContains("Error:sceSasInit()"));
    EXPECT_EQ(sdrvShutdown(), 0);
    __sceSasExit();
    EXPECT_EQ(sdrvInit(), 0);
    EXPECT_EQ(sdrvShutdown(), 1);
}
