// Stream channels: fades, the effective-volume rule, ramps, pause and the
// stop and cool-down path, over a scripted player.
#include "front_rig.h"

#include "sound/sound_stream.h"

using frig::Front;

namespace {
enum { kCategory = 1, kPausable = 2, kMaster = 4, kInLen = 10, kState = 12, kVolume = 13 };
}

TEST(StreamChannels, FadeInAndPlayVolume) {
    Front f;
    // Base 100 on category 1 at level 15, fade-in 30 frames.
    ASSERT_EQ(sndStreamRequestPlay(72, 1, 12, 100, 30, 0, 0, 1, 0, 1, 0), 1);
    EXPECT_EQ(sndStreamRequestPlay(72, 1, 12, 100, 30, 0, 0, 1, 0, 1, 0), -1);  // busy
    SD_main();
    EXPECT_EQ(strmFakeVolume(1), 0);  // a silent start
    EXPECT_EQ(strmFakeFile(1), 72u);
    std::vector<int> vols;
    for (int i = 0; i < 31; ++i) {
        SD_main();
        vols.push_back(strmFakeVolume(1));
    }
    // State 1 turns to fading in, then 100 x n / 30 for n = 1..29, then the full level.
    EXPECT_EQ(vols[1], 100 * 1 / 30);
    EXPECT_EQ(vols[15], 100 * 15 / 30);
    EXPECT_EQ(vols[29], 100 * 29 / 30);
    EXPECT_EQ(vols[30], 100);
    EXPECT_EQ(sndStreamGetParam(1, kState), 3);
    // Masters and category volume scale it; a base above 127 is clamped.
    sndSetCategoryVolume(1, 9);
    SD_main();
    EXPECT_EQ(strmFakeVolume(1), 100 * 9 / 15);
}

TEST(StreamChannels, FadeOutStopsAndCoolsDown) {
    Front f;
    sndStreamRequestPlay(72, 1, 10, 127, 0, 0, 0, 1, 0, 1, 0);
    Front::frames(3);
    ASSERT_EQ(sndStreamGetParam(1, kState), 3);
    EXPECT_EQ(sndStreamRequestStop(1, 10), 1);
    std::vector<int> vols;
    for (int i = 0; i < 10; ++i) {
        SD_main();
        vols.push_back(strmFakeVolume(1));
    }
    for (int i = 0; i < 9; ++i) EXPECT_EQ(vols[size_t(i)], 127 * (10 - (i + 1)) / 10) << i;
    EXPECT_EQ(sndStreamGetParam(1, kState), 6);
    EXPECT_EQ(strmGetState(1), 0);  // the player was stopped
    EXPECT_EQ(sndStreamRequestStop(1, 10), -3);  // past fading
    int frames = 0;
    while (sndStreamBusy(1) && frames < 100) {
        SD_main();
        ++frames;
    }
    EXPECT_EQ(frames, 12);  // 6 -> 7 -> 8 for ten frames -> 0
    EXPECT_EQ(sndStreamGetParam(1, kMaster), 100);
    EXPECT_EQ(sndStreamRequestStop(1, 0), -3);  // idle
}

TEST(StreamChannels, ZeroLengthFadesNeverDivide) {
    Front f;
    sndStreamRequestPlay(72, 1, 10, 127, 0, 0, 0, 1, 0, 1, 0);
    Front::frames(3);
    // A fade-out over 0 frames through the raw request: length 0.
    StreamRequest r{};
    r.channel = 1;
    r.command = 5;
    r.time = 0;
    EXPECT_EQ(sndStreamRequest(r), 1);
    sndStreamSetParam(1, 8, 3);  // a fade-in counter that differs from its length 0
    SD_main();
    EXPECT_EQ(sndStreamGetParam(1, kState), 6);
}

TEST(StreamChannels, RampsAndPause) {
    Front f;
    sndStreamRequestPlay(72, 1, 10, 100, 0, 0, 0, 1, 0, 0, 0);
    Front::frames(3);
    EXPECT_EQ(sndStreamRamp(1, 50, 0), 1);
    SD_main();
    EXPECT_EQ(sndStreamGetParam(1, kMaster), 50);
    EXPECT_EQ(strmFakeVolume(1), 50);
    // A ramp down over 10 frames on channel 1 and up on channel 3 run together.
    sndStreamRamp(1, 0, 10);
    sndStreamRamp(3, 100, 10);
    Front::frames(11);
    EXPECT_EQ(sndStreamGetParam(1, kMaster), 0);
    EXPECT_EQ(sndStreamGetParam(3, 18), 0);
    // While fading out the ramp leaves the master alone, and an instant ramp is refused.
    sndStreamRamp(1, 100, 0);
    SD_main();
    sndStreamRequestStop(1, 60);
    sndStreamRamp(1, 40, 60);
    Front::frames(5);
    EXPECT_EQ(sndStreamGetParam(1, kMaster), 100);
    EXPECT_EQ(sndStreamRamp(1, 40, 0), -1);

    // A pausable channel freezes under the pause flag; a non-pausable one runs on.
    Front g;
    sndStreamRequestPlay(72, 1, 10, 100, 30, 0, 0, 1, 0, 1, 0);
    sndStreamRequestPlay(72, 0, 14, 100, 30, 0, 0, 0, 0, 1, 0);
    Front::frames(5);
    const int held = sndStreamGetParam(1, 8), running = sndStreamGetParam(0, 8);
    sndSetPause(1);
    Front::frames(5);
    EXPECT_EQ(sndStreamGetParam(1, 8), held);
    EXPECT_EQ(sndStreamGetParam(0, 8), running + 5);
    sndSetPause(0);
    // Parameters outside 0-24 read -1 and are not written; pausable is read-only.
    EXPECT_EQ(sndStreamGetParam(1, 25), -1);
    EXPECT_EQ(sndStreamGetParam(8, 0), -1);
    sndStreamSetParam(1, kPausable, 0);
    EXPECT_EQ(sndStreamGetParam(1, kPausable), 1);
    EXPECT_EQ(sndStreamGetParam(1, kCategory), 0);
    EXPECT_EQ(sndStreamGetParam(1, kInLen), 30);
    EXPECT_GE(sndStreamGetParam(1, kVolume), 0);
}
