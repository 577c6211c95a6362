#include "console/audio.h"
#include "console/kernel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::vector<s16> constant(int frames, s16 l, s16 r) {
    std::vector<s16> b(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) b[2 * size_t(i)] = l, b[2 * size_t(i) + 1] = r;
    return b;
}

struct Fresh {
    Fresh() {
        audio::reset();
        audio::openCapture();
    }
    ~Fresh() {
        audio::close();
        audio::reset();
    }
};

}  // namespace

TEST(Audio, ChannelsMixIntoTheSinkWithTheirLevels) {
    Fresh f;
    EXPECT_EQ(sceAudioOutput2OutputBlocking(0x8000, nullptr), SCE_AUDIO_ERROR_NOT_INITIALIZED);
    ASSERT_EQ(sceAudioOutput2Reserve(256), 0);
    EXPECT_EQ(sceAudioOutput2Reserve(256), SCE_AUDIO_ERROR_OUTPUT_BUSY);
    ASSERT_EQ(sceAudioChReserve(-1, 256, PSP_AUDIO_FORMAT_STEREO), 0);
    EXPECT_EQ(sceAudioChReserve(0, 256, PSP_AUDIO_FORMAT_STEREO), SCE_AUDIO_ERROR_OUTPUT_BUSY);
    EXPECT_EQ(sceAudioChReserve(8, 256, 0), SCE_AUDIO_ERROR_INVALID_CHANNEL);
    EXPECT_EQ(sceAudioChReserve(1, 100, 0), SCE_AUDIO_ERROR_OUTPUT_SAMPLE_DATA_SIZE_NOT_ALIGNED);
    // Without a kernel every write is taken at once, one after another.
    const std::vector<s16> a = constant(256, 1000, 1000), b = constant(256, 400, -400);
    EXPECT_EQ(sceAudioOutput2OutputBlocking(0x8000, a.data()), 256);
    EXPECT_EQ(sceAudioOutputPannedBlocking(0, 0x4000, 0x8000, b.data()), 256);
    EXPECT_EQ(sceWaveAudioSetVolume(0, 0, 0x8000), 0);
    EXPECT_EQ(sceAudioOutputPannedBlocking(0, 0x8000, 0x8000, b.data()), 256);
    const std::vector<s16> got = audio::captured();
    ASSERT_EQ(got.size(), 3u * 512);
    EXPECT_EQ(got[0], 1000);
    EXPECT_EQ(got[1], 1000);
    EXPECT_EQ(got[512], 200);      // half the level on the left
    EXPECT_EQ(got[513], -400);
    EXPECT_EQ(got[1024], 0);       // then muted on the left by the wave volume
    EXPECT_EQ(got[1025], -400);
    EXPECT_EQ(sceAudioOutput2Release(), 0);
    EXPECT_EQ(sceAudioChRelease(0), 0);
    EXPECT_EQ(sceAudioChRelease(0), SCE_AUDIO_ERROR_CHANNEL_NOT_RESERVED);
}

int gWrites = 0;
int writer(SceSize, void*) {
    std::vector<s16> buf = constant(256, 7, 7);
    for (int i = 0; i < 40; ++i, ++gWrites) sceAudioOutput2OutputBlocking(0x8000, buf.data());
    return 0;
}

TEST(Audio, BlockingWritesArePacedByTheClockAndTheWavHasTheRunsLength) {
    audio::reset();
    const std::string path = (std::filesystem::temp_directory_path() / "qal-audio-test.wav").string();
    std::string err;
    ASSERT_TRUE(audio::openWav(path, err)) << err;
    kernel::boot();
    ASSERT_EQ(sceAudioOutput2Reserve(256), 0);
    gWrites = 0;
    SceUID t = sceKernelCreateThread("writer", writer, 20, 8192, 0, nullptr);
    sceKernelStartThread(t, 0, nullptr);
    sceKernelDelayThread(100000);  // 100 ms: 4410 frames, about 17 buffers
    const int done = gWrites;
    EXPECT_GE(done, 17);
    EXPECT_LE(done, 19);
    EXPECT_NEAR(double(audio::framesConsumed()), 4410, 256);  // taken at each write
    sceKernelWaitThreadEnd(t, nullptr);
    kernel::halt();
    sceAudioOutput2Release();
    ASSERT_TRUE(audio::close(20000, err)) << err;  // past the 40 buffers: silence fills it
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 20000u * 4);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rdU32(bytes.data() + 40), 20000u * 4);
    EXPECT_EQ(rdU16(bytes.data() + 44), 7);
    EXPECT_EQ(rdU16(bytes.data() + 44 + 4 * 10239), 7);  // 40 x 256 frames of sound
    EXPECT_EQ(rdU16(bytes.data() + 44 + 4 * 10240), 0);
    std::filesystem::remove(path);
    audio::reset();
}

TEST(Audio, ARunsWavBeginsWhereTheRunBegins) {
    audio::reset();
    const std::string path = (std::filesystem::temp_directory_path() / "qal-audio-run-test.wav").string();
    std::string err;
    ASSERT_TRUE(audio::openWav(path, err)) << err;
    kernel::boot();
    ASSERT_EQ(sceAudioOutput2Reserve(256), 0);
    const std::vector<s16> before = constant(256, 5, 5), after = constant(256, 9, 9);
    sceAudioOutput2OutputBlocking(0x8000, before.data());  // the start-up's sound
    sceKernelDelayThread(10000);
    audio::beginRun();
    sceAudioOutput2OutputBlocking(0x8000, after.data());
    sceAudioOutput2OutputBlocking(0x8000, after.data());  // queued past now: kept in place
    kernel::halt();
    sceAudioOutput2Release();
    ASSERT_TRUE(audio::close(1000, err)) << err;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 1000u * 4);
    EXPECT_EQ(rdU32(bytes.data() + 40), 1000u * 4);
    EXPECT_EQ(rdU16(bytes.data() + 44), 9);
    EXPECT_EQ(rdU16(bytes.data() + 44 + 4 * 511), 9);
    EXPECT_EQ(rdU16(bytes.data() + 44 + 4 * 512), 0);
    std::filesystem::remove(path);
    audio::reset();
}

int gRampChannel = -1;
bool gRampByFade = false;
int rampWriter(SceSize, void*) {
    std::vector<s16> buf = constant(1024, 10000, -10000);
    for (int i = 0; i < 4; ++i) sceAudioOutputPannedBlocking(gRampChannel, 0x8000, 0x8000, buf.data());
    // the last buffer is queued, not yet heard: the volume reaches it
    EXPECT_GT(sceAudioGetChannelRestLen(gRampChannel), 512);
    if (gRampByFade) audio::fadeQueued(gRampChannel);
    else sceAudioChangeChannelVolume(gRampChannel, 0, 0);
    sceKernelDelayThread(100000);
    sceAudioOutputPannedBlocking(gRampChannel, 0x8000, 0x8000, nullptr);   // takes in what has played
    return 0;
}

// A channel's volume change reaches the sound it has queued, over a ramp of a
// few milliseconds, so that a player silencing its channel as it stops leaves
// no click, and so does a player's cut (the stream kit's stop); the queued
// length stays as it was.
TEST(Audio, AVolumeChangeOrACutRampsTheQueuedSound) {
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade ? "cut" : "volume");
        gRampByFade = fade;
        audio::reset();
        audio::openCapture();
        kernel::boot();
        gRampChannel = sceAudioChReserve(-1, 1024, PSP_AUDIO_FORMAT_STEREO);
        ASSERT_GE(gRampChannel, 0);
        SceUID t = sceKernelCreateThread("ramp writer", rampWriter, 20, 8192, 0, nullptr);
        sceKernelStartThread(t, 0, nullptr);
        sceKernelWaitThreadEnd(t, nullptr);
        kernel::halt();
        const std::vector<s16> got = audio::captured();
        size_t first = 0;
        while (first < got.size() / 2 && got[2 * first] == 0) ++first;
        ASSERT_LT(first + 4096, got.size() / 2);
        int step = 0, between = 0;
        for (size_t i = first + 1; i < got.size() / 2; ++i) {
            step = std::max(step, std::abs(got[2 * i] - got[2 * i - 2]));
            between += got[2 * i] > 0 && got[2 * i] < 10000;
            EXPECT_LE(std::abs(got[2 * i] + got[2 * i + 1]), 1);   // both sides alike
        }
        EXPECT_LT(step, 100);        // 10000 down to 0 over 256 frames
        EXPECT_GE(between, 250);
        EXPECT_EQ(got[got.size() - 2], 0);
        sceAudioChRelease(gRampChannel);
        audio::close();
        audio::reset();
    }
}

// Blocks of one sound written at another output volume step smoothly from the
// last block's volume; a new sound on the channel takes its own at once.
TEST(Audio, ABlockAtANewVolumeRampsFromTheLastOne) {
    Fresh f;
    const int ch = sceAudioChReserve(-1, 512, PSP_AUDIO_FORMAT_STEREO);
    ASSERT_GE(ch, 0);
    const std::vector<s16> b = constant(512, 8000, 8000);
    sceAudioOutputPannedBlocking(ch, 0x8000, 0x8000, b.data());
    sceAudioOutputPannedBlocking(ch, 0x2000, 0x2000, b.data());   // a fade's next step
    audio::newSound(ch);
    sceAudioOutputPannedBlocking(ch, 0x8000, 0x8000, b.data());
    const std::vector<s16> got = audio::captured();
    ASSERT_EQ(got.size(), 3u * 1024);
    EXPECT_EQ(got[2 * 511], 8000);
    EXPECT_EQ(got[2 * 512], 8000);   // the step begins where the last block ended
    int step = 0;
    for (size_t i = 513; i < 1024; ++i) step = std::max(step, std::abs(got[2 * i] - got[2 * i - 2]));
    EXPECT_LE(step, 30);             // 8000 down to 2000 over 256 frames
    EXPECT_EQ(got[2 * (512 + 256)], 2000);
    EXPECT_EQ(got[2 * 1023 + 1], 2000);
    EXPECT_EQ(got[2 * 1024], 8000);  // the new sound at its own volume
    sceAudioChRelease(ch);
}
