// The voice phrase queue: phrases play one after another on stream channel 0,
// each after its gap; entries wait for the one before; limits and stops.
#include "front_rig.h"

#include "commentary/engine.h"
#include "console/log.h"
#include "sound/sound_stream.h"
#include "sound/voice_queue.h"

using frig::Front;

namespace {

// Frames until channel 0's player starts each new file, while the scripted
// player ends every stream `playFrames` after it starts.
struct Speech {
    std::vector<std::pair<u32, int>> starts;  // file, frame
    int frame = 0, prev = 0;
    void frames(int n, int playFrames) {
        for (int i = 0; i < n; ++i) {
            vcqTick();
            SD_main();
            ++frame;
            const int st = strmGetState(0);
            if (st == 3 && prev != 3) starts.push_back({strmFakeFile(0), frame});
            if (st == 3 && frame - starts.back().second >= playFrames) strmSetFakeState(0, 5);
            prev = strmGetState(0);
        }
    }
};

}  // namespace

TEST(VoiceQueue, PhrasesPlayInOrderAfterTheirGaps) {
    Front f;
    // Entry 1: three phrases in one frame; entry 2 in the next frame.
    EXPECT_EQ(SD_voiceCmd(0, 0, 1001, -1, 127, 0, 0), 0);
    EXPECT_EQ(SD_voiceCmd(0, 0, 1002, -1, 127, 500, 0), 0);
    EXPECT_EQ(SD_voiceCmd(0, 0, 1003, -1, 127, 100, 0), 0);
    Speech r;
    r.frames(1, 20);
    EXPECT_EQ(vcqGetQueuedCount(0), 0);  // dispatched at once: nothing was busy
    EXPECT_EQ(SD_voiceCmd(0, 0, 2001, 250, 127, 0, 0), 0);
    EXPECT_EQ(SD_voiceCmd(0, 6, 0, 0, 0, 0, 0), 1);
    r.frames(400, 20);
    ASSERT_EQ(r.starts.size(), 4u);
    EXPECT_EQ(r.starts[0].first, 1001u);
    EXPECT_EQ(r.starts[1].first, 1002u);
    EXPECT_EQ(r.starts[2].first, 1003u);
    EXPECT_EQ(r.starts[3].first, 2001u);
    // 500 ms at 400 samples a tick is 30 ticks of gap on top of the 20 played
    // and the channel's stop and cool-down; 100 ms is 6.
    const int d1 = r.starts[1].second - r.starts[0].second, d2 = r.starts[2].second - r.starts[1].second;
    EXPECT_EQ(d1 - d2, 30 - 6);
    // The second entry waited until the first had finished.
    EXPECT_GT(r.starts[3].second, r.starts[2].second + 20);
    EXPECT_EQ(SD_voiceCmd(0, 6, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SD_voiceCmd(0, 8, 0, 0, 0, 0, 0), 0);
}

TEST(VoiceQueue, LimitsAndStops) {
    Front f;
    // Keep track 0 busy so that entries stay queued.
    SD_voiceCmd(0, 0, 1, -1, 127, 0, 0);
    Speech r;
    r.frames(1, 1000);
    for (int e = 0; e < 6; ++e) {
        EXPECT_EQ(SD_voiceCmd(0, 0, 100 + u32(e), -1, 127, 0, 0), 0) << e;
        r.frames(1, 1000);
    }
    EXPECT_EQ(vcqGetQueuedCount(0), 6);
    EXPECT_EQ(SD_voiceCmd(0, 0, 200, -1, 127, 0, 0), -1);  // the seventh entry
    // The 33rd phrase of one entry is refused.
    SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);
    for (int p = 0; p < 32; ++p) EXPECT_EQ(SD_voiceCmd(0, 0, 300, -1, 127, 0, 0), 0) << p;
    EXPECT_EQ(SD_voiceCmd(0, 0, 300, -1, 127, 0, 0), -1);

    // Command 13 while a phrase plays fades channel 0 out over 6 frames and empties the queue.
    SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);
    r.frames(40, 1000);
    SD_voiceCmd(0, 0, 7, -1, 127, 0, 0);
    r.frames(10, 1000);
    ASSERT_EQ(strmGetState(0), 3);
    SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);
    r.frames(1, 1000);
    EXPECT_EQ(sndStreamGetParam(0, 12), 4);
    EXPECT_EQ(sndStreamGetParam(0, 11), 6);
    EXPECT_EQ(vcqGetQueuedCount(0), 0);
    r.frames(40, 1000);
    EXPECT_EQ(SD_voiceCmd(0, 6, 0, 0, 0, 0, 0), 0);

    // Command 14 lets the playing phrase finish.
    SD_voiceCmd(0, 0, 8, -1, 127, 0, 0);
    r.frames(10, 1000);
    ASSERT_EQ(strmGetState(0), 3);
    SD_voiceCmd(0, 14, 0, 0, 0, 0, 0);
    r.frames(5, 1000);
    EXPECT_EQ(sndStreamGetParam(0, 12), 3);
    EXPECT_EQ(strmGetState(0), 3);
}

// A stop names in the log what it takes away, and what it names never plays:
// command 14 keeps the phrase playing and drops the rest in their order,
// command 13 cuts the playing one as well.
TEST(VoiceQueue, AStopLogsWhatItTakesAway) {
    Front f;
    logCapture(true);
    logClearCaptured();
    SD_voiceCmd(0, 0, 11, -1, 127, 0, 0);
    Speech r;
    r.frames(10, 1000);
    ASSERT_EQ(strmGetState(0), 3);
    SD_voiceCmd(0, 0, 12, -1, 127, 200, 0);   // an entry of two, then one more
    SD_voiceCmd(0, 0, 13, -1, 127, 200, 0);
    r.frames(1, 1000);
    SD_voiceCmd(0, 0, 14, -1, 127, 200, 0);
    SD_voiceCmd(0, 14, 0, 0, 0, 0, 0);
    SD_voiceCmd(0, 0, 15, -1, 127, 0, 0);   // said after the stop: it plays
    r.frames(60, 20);
    std::vector<std::string> stops;
    for (const std::string& l : logCaptured())
        if (l.find("sound: speech stopped") != std::string::npos) stops.push_back(l);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NE(stops[0].find("(command 14), dropped 12 13 14 (sound frame "), std::string::npos) << stops[0];
    ASSERT_EQ(r.starts.size(), 2u);
    EXPECT_EQ(r.starts[0].first, 11u);
    EXPECT_EQ(r.starts[1].first, 15u);

    logClearCaptured();
    SD_voiceCmd(0, 0, 16, -1, 127, 0, 0);
    r.frames(30, 1000);
    ASSERT_EQ(strmGetState(0), 3);
    SD_voiceCmd(0, 0, 17, -1, 127, 0, 0);
    SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);
    SD_voiceCmd(0, 13, 0, 0, 0, 0, 0);   // nothing left: no line
    r.frames(40, 1000);
    stops.clear();
    for (const std::string& l : logCaptured())
        if (l.find("sound: speech stopped") != std::string::npos) stops.push_back(l);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NE(stops[0].find("(command 13), cut 16, dropped 17 (sound frame "), std::string::npos) << stops[0];
    logCapture(false);
}

TEST(VoiceQueue, PauseDoesNotShortenAGap) {
    Front f;
    SD_voiceCmd(0, 0, 5, -1, 127, 1000, 0);  // 60 ticks of gap
    Speech r;
    r.frames(10, 20);
    sndCommand(0x82000000, 0, 0, 0);  // pause
    for (int i = 0; i < 120; ++i) {
        vcqTick();
        SD_main();
    }
    EXPECT_TRUE(r.starts.empty());
    sndCommand(0x82000001, 0, 0, 0);
    r.frames(40, 20);
    EXPECT_TRUE(r.starts.empty());
    r.frames(30, 20);
    EXPECT_EQ(r.starts.size(), 1u);
}

// What the commentary reads of the queue: busy while a phrase waits out its
// gap, free once it has played out, whatever gap it played with.
TEST(VoiceQueue, TheCommentatorIsFreeOnceAPhraseWithAGapHasPlayedOut) {
    Front f;
    ASSERT_EQ(cmtBusyFor(24000), 0) << "silent before anything is said";
    ASSERT_EQ(cmtEndsWithin(1), 1);
    ASSERT_EQ(SD_voiceCmd(0, 0, 4001, -1, 127, 1000, 0), 0);  // 60 ticks of gap before it plays
    Speech r;
    r.frames(10, 20);
    ASSERT_TRUE(r.starts.empty()) << "still in its gap";
    EXPECT_EQ(cmtBusyFor(24000), 1);
    EXPECT_EQ(cmtEndsWithin(24000), 0);
    r.frames(200, 20);
    ASSERT_EQ(r.starts.size(), 1u) << "the phrase never played";
    EXPECT_EQ(SD_voiceCmd(0, 6, 0, 0, 0, 0, 0), 0) << "the track is idle again";
    EXPECT_EQ(cmtIsSpeaking(), 0);
    EXPECT_EQ(cmtBusyFor(24000), 0) << "a phrase played out leaves no gap behind";
    EXPECT_EQ(cmtEndsWithin(1), 1);
}
