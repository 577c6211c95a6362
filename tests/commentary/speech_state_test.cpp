// What the commentary reads of the voice queue: busy while a phrase waits out
// its gap or plays, free once it has played out, whatever gap it played with.
#include "sound/front_rig.h"

#include "commentary/engine.h"
#include "sound/sound_stream.h"
#include "sound/voice_queue.h"

#include <gtest/gtest.h>

namespace {

// Ticks the queue and the driver; a stream started on channel 0 ends after
// `playFrames` ticks.
struct Speech {
    int frame = 0, startedAt = -1;
    void frames(int n, int playFrames) {
        for (int i = 0; i < n; ++i) {
            vcqTick();
            SD_main();
            ++frame;
            const int st = strmGetState(0);
            if (st == 3 && startedAt < 0) startedAt = frame;
            if (st == 3 && frame - startedAt >= playFrames) strmSetFakeState(0, 5);
        }
    }
};

TEST(SpeechState, APhraseWithAGapIsBusyUntilItHasPlayedOut) {
    frig::Front f;
    ASSERT_EQ(cmtBusyFor(24000), 0) << "silent before anything is said";
    ASSERT_EQ(cmtEndsWithin(1), 1);
    ASSERT_EQ(SD_voiceCmd(0, 0, 4001, -1, 127, 1000, 0), 0);   // 60 ticks of gap before it plays
    Speech s;
    s.frames(10, 20);
    ASSERT_LT(s.startedAt, 0) << "still in its gap";
    EXPECT_EQ(cmtBusyFor(24000), 1);
    EXPECT_EQ(cmtEndsWithin(24000), 0);
    s.frames(200, 20);
    ASSERT_GE(s.startedAt, 0) << "the phrase never played";
    EXPECT_EQ(SD_voiceCmd(0, 6, 0, 0, 0, 0, 0), 0) << "the track is idle again";
    EXPECT_EQ(cmtIsSpeaking(), 0);
    EXPECT_EQ(cmtBusyFor(24000), 0) << "a phrase played out leaves no gap behind";
    EXPECT_EQ(cmtEndsWithin(1), 1);
}

}  // namespace
