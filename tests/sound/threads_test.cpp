// The mixer output threads on a running kernel, in virtual time.
#include "sound_rig.h"

#include "console/audio.h"
#include "console/kernel.h"
#include "console/log.h"
#include "console/sas.h"
#include "kits/streamkit/streamkit.h"
#include "stream_files.h"

#include <cstring>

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

// What a shutdown leaves in the key queues is still there when the mixer
// output starts again: the first mix pass keys the voice on.
TEST(MixerThreads, ARestartKeepsTheKeyQueues) {
    Running r;
    sdrvStart();
    ASSERT_EQ(sdrvShutdown(), 1);
    // One looping block of loud samples, full sustain, a hold.
    static u8 block[16] = {0x00, 0x06};
    std::memset(block + 2, 0x77, 14);
    DriverVoice& v = gSdrv.voices[3];
    v.sample = block;
    v.sampleSize = 16;
    v.loop = 1;
    v.env1 = 0x000F;
    v.env2 = 0x1FC0;
    sdrvPostKeyOn(0, 1u << 3);
    u32 on = 0, off = 0;
    sdrvKeyQueueCounts(&on, &off);
    ASSERT_EQ(on, 1u);
    ASSERT_EQ(sdrvInit(), 0);
    sceKernelDelayThread(20000);
    EXPECT_GT(__sceSasGetEnvelopeHeight(3), 0);
    sdrvKeyQueueCounts(&on, &off);
    EXPECT_EQ(on, 0u);
}

// A suspend silences wave channel 0, where the stream kit plays speech; the
// resume gives it back its levels, so speech is heard again.
TEST(MixerThreads, SpeechIsHeardAfterASuspendAndResume) {
    Running r;
    sdrvStart();
    skInit();   // the speech player holds its channel from start-up on
    const SkHandle h = skCreate(nullptr, 170490, 2, 1);
    ASSERT_GE(h, 0);
    sdrvSuspend();
    sdrvResume();
    std::vector<s16> pcm(8000);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = s16(i % 64 < 32 ? 9000 : -9000);
    const std::vector<u8> wav = streams::wavBytes(pcm, 1, 44100);
    skStartMem(h, wav.data(), u32(wav.size()));
    skServer();
    sceKernelDelayThread(300000);
    int loud = 0;
    for (s16 v : audio::captured()) loud += v > 4000 || v < -4000;
    EXPECT_GT(loud, 4000);
    skDestroy(h);
    skFinish();
}
