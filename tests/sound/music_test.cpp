// The music stream players' tables and tag texts, the BGM channels' states and
// the playlists, over scripted players.
#include "front_rig.h"

#include "runtime/heap.h"
#include "sound/bgm.h"
#include "sound/mp3_player.h"
#include "sound/sound_driver.h"
#include "sound/sound_stream.h"

#include <cstring>
#include <set>
#include <string>

namespace {

// The front end with a heap for the playlist table.
struct Front : frig::Front {
    // The playlist table is allocated from the current heap, so heap 1 has to exist and be current
    // before a test calls bgmPlaylistTableAlloc.
    Front() {
        memInit();
        memCreateHeap(1, 0x08a00000, 0x08c00000);
        memSetCurrentHeap(1);
    }
    // This body runs before the base class's destructor, so the heap goes down first and the next
    // test builds its own.
    ~Front() { memShutdown(); }
};

// Parameter numbers for sndStreamGetParam. The first reads back a fade-out's length in frames (60
// for 1000 ms); the second the stream's state, which the tests below see as 0 when nothing
// started, 3 while playing and 4 while fading out.
enum { kOutLen = 11, kState = 12 };

// Plays frames until BGM channel ch is idle; false when it never gets there.
bool untilIdle(int ch, int limit = 200) {
    // The state is read before each frame, so an idle channel costs no frame; the read after the
    // loop catches a channel that goes idle in the very last one.
    for (int i = 0; i < limit; ++i) {
        if (bgmGetChannelState(ch) == 0) return true;
        SD_main();
    }
    return bgmGetChannelState(ch) == 0;
}

// Lets the scripted music player finish what it plays, then runs frames until
// the playlist has started its next track.
void endTrack() {
    // A request needs two frames to reach the player, so four make sure the track is there before
    // it is ended.
    for (int i = 0; i < 4; ++i) SD_main();
    // State 5 is how the scripted player reports that its file has ended.
    strmSetFakeState(1, 5);
    // Channel state 3 is a fresh request, which the next frame turns into 4, so the loop leaves
    // the new track requested but not yet handed over. After 40 frames it gives up, and the
    // caller's own checks show the failure.
    for (int i = 0; i < 40 && bgmGetChannelState(1) != 3; ++i) SD_main();
}

// Global because the now-playing callback gets only the file number; a test that uses it must
// clear it first.
std::vector<u32> gStarted;
void noteStart(u32 file) { gStarted.push_back(file); }

// The count goes in before the tracks, since a track index at or past the count is refused. A
// failed ASSERT leaves only this helper, not the test that called it.
void fillRow(int row, const std::vector<u32>& files) {
    ASSERT_EQ(bgmPlaylistAlloc(row, int(files.size()), 1), 1);
    ASSERT_EQ(bgmPlaylistSetCount(row, int(files.size())), 1);
    for (size_t i = 0; i < files.size(); ++i) ASSERT_EQ(bgmPlaylistSetTrack(row, int(i), files[i]), 1);
}

}  // namespace

TEST(MusicPlayers, VolumeTablesAsListed) {
    // Attenuation by volume, from -960 at 0 up to 0 at both 126 and 127. The steps are coarse near
    // silence (-960 to -361 between 0 and 1) and 1 or less at the very top.
    static constexpr int kAtt[128] = {
        -960, -361, -326, -301, -281, -265, -252, -240, -230, -221, -213, -205, -198, -192, -186, -180, -175, -170,
        -165, -161, -156, -152, -149, -145, -141, -138, -135, -132, -128, -126, -123, -120, -117, -115, -112, -110,
        -107, -105, -103, -101, -98,  -96,  -94,  -92,  -90,  -88,  -87,  -85,  -83,  -81,  -79,  -78,  -76,  -74,
        -73,  -71,  -70,  -68,  -67,  -65,  -64,  -62,  -61,  -60,  -58,  -57,  -56,  -54,  -53,  -52,  -51,  -49,
        -48,  -47,  -46,  -45,  -44,  -43,  -41,  -40,  -39,  -38,  -37,  -36,  -35,  -34,  -33,  -32,  -31,  -30,
        -29,  -28,  -27,  -26,  -25,  -24,  -24,  -23,  -22,  -21,  -20,  -19,  -18,  -18,  -17,  -16,  -15,  -14,
        -13,  -13,  -12,  -11,  -10,  -10,  -9,   -8,   -7,   -7,   -6,   -5,   -4,   -4,   -3,   -2,   -2,   -1,
        0,    0};
    // Linear volume with 32768 as full scale. It runs close to (v + 1) * 256, exactly so at 31
    // (8192), 63 (16384) and 127, but strays elsewhere (524 at 1, 32342 at 125), hence the literal
    // list.
    static constexpr u32 kMp3[128] = {
        0,     524,   753,   1015,  1277,  1540,  1802,  2064,  2293,  2555,  2818,  3080,  3342,  3571,  3833,
        4096,  4358,  4620,  4849,  5111,  5373,  5636,  5898,  6160,  6389,  6651,  6914,  7176,  7438,  7667,
        7929,  8192,  8454,  8716,  8945,  9207,  9469,  9732,  9994,  10256, 10485, 10747, 11010, 11272, 11534,
        11763, 12025, 12288, 12550, 12812, 13041, 13303, 13565, 13828, 14090, 14352, 14581, 14843, 15106, 15368,
        15630, 15859, 16121, 16384, 16646, 16908, 17137, 17399, 17661, 17924, 18186, 18433, 18677, 18939, 19202,
        19464, 19726, 19955, 20217, 20480, 20742, 21004, 21233, 21495, 21757, 22020, 22282, 22544, 22773, 23035,
        23298, 23560, 23822, 24051, 24313, 24576, 24838, 25100, 25329, 25591, 25853, 26116, 26378, 26640, 26869,
        27131, 27394, 27656, 27918, 28147, 28409, 28672, 28934, 29196, 29425, 29687, 29949, 30212, 30474, 30736,
        30965, 31227, 31490, 31752, 32014, 32342, 32505, 32768};
    for (int v = 0; v < 128; ++v) {
        EXPECT_EQ(strmAttenuation(v), kAtt[v]) << v;
        EXPECT_EQ(mp3VolumeOf(v), kMp3[v]) << v;
    }
    EXPECT_EQ(strmAttenuation(0), -960);
    EXPECT_EQ(strmAttenuation(64), -58);
    // A volume past 127 gives the same result as 127.
    EXPECT_EQ(strmAttenuation(200), 0);
    // Only channels 0 and 1 have players.
    EXPECT_EQ(strmGetState(2), 0);
    // Channel 2 is neither idle nor ended, so a 0 from strmIsIdle does not mean that something
    // plays.
    EXPECT_EQ(strmIsIdle(2), 0);
    EXPECT_EQ(strmHasEnded(2), 0);
    EXPECT_EQ(strmGetMode(2), 0);
}

TEST(MusicPlayers, TagTextsBecomeUtf8) {
    // The inputs are byte vectors because the UTF-16 rows hold zero bytes, which would cut a C
    // string short.
    struct Case {
        std::vector<u8> in;
        std::string out;
    } cases[] = {
        {{0xe3, 0x81, 0x82, 'x'}, "\xe3\x81\x82x"},                  // UTF-8 stays
        {{0x82, 0xa0, 'x'}, "\xe3\x81\x82x"},                        // CP932
        {{'a', 'b', 'c'}, "abc"},                                    // ASCII through CP932
        {{0xff, 0xfe, 'A', 0, 0x42, 0x30, 'b', 0}, "A\xe3\x81\x82" "b"},  // UTF-16, both orders, whole
        {{0xfe, 0xff, 0, 'A', 0x30, 0x42, 0, 'b'}, "A\xe3\x81\x82" "b"},
        {{0xc3, 0x41}, "\xef\xbe\x83" "A"},                          // a lead byte alone: CP932 decides
    };
    for (const Case& c : cases) {
        // Zero-filled, so whatever is copied in stays terminated, also for UTF-16 with its
        // two-byte units.
        char in[kSdTagTextBytes] = {};
        std::memcpy(in, c.in.data(), c.in.size());
        char out[kSdTagTextBytes] = {};
        SD_convertTagText(in, out);
        EXPECT_EQ(std::string(out), c.out);
    }
    // 127 half-width katakana grow to 381 bytes of UTF-8: the output keeps
    // whole characters inside its 128 bytes.
    char in[kSdTagTextBytes] = {};
    // One byte short of the buffer, so the last zero still ends the text.
    std::memset(in, 0xb1, 127);
    char out[kSdTagTextBytes + 16];
    // The 16 extra bytes carry a pattern that would show a write past the 128 the function may
    // use.
    std::memset(out, 0x55, sizeof out);
    SD_convertTagText(in, out);
    // 42 characters of 3 bytes make 126. A 43rd would need 129 bytes, and cutting it would leave a
    // broken sequence.
    EXPECT_EQ(std::strlen(out), 126u);
    EXPECT_EQ(std::string(out, 3), "\xef\xbd\xb1");
    for (size_t i = kSdTagTextBytes; i < sizeof out; ++i) EXPECT_EQ(u8(out[i]), 0x55);
}

TEST(BgmChannels, StreamedRequestRunsItsStates) {
    Front f;
    EXPECT_EQ(bgmStopChannel(1, 0), -1);  // idle
    ASSERT_EQ(SD_playStream(72, 1, 0, 0), 1);
    EXPECT_EQ(bgmGetChannelState(1), 3);
    EXPECT_EQ(bgmGetChannelPlayMode(1), 1);
    // The refused request must not disturb the first one: the player still receives file 72 below.
    EXPECT_EQ(SD_playStream(73, 1, 0, 0), -1);  // busy
    SD_main();
    EXPECT_EQ(bgmGetChannelState(1), 4);
    SD_main();
    EXPECT_EQ(strmFakeFile(1), 72u);
    // The file ends by itself here, and the channel must find its way back to 0 without a stop
    // call.
    strmSetFakeState(1, 5);
    EXPECT_TRUE(untilIdle(1));
    // Channels past the four are refused.
    EXPECT_EQ(bgmRequestPlay(72, 4, 0, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(bgmStopChannel(7, 0), -1);
    // A channel out of range reads as 0, the same as an idle one, so state 0 does not prove that
    // the channel exists.
    EXPECT_EQ(bgmGetChannelState(31), 0);
    // Unknown types start nothing, and the channel goes idle again.
    ASSERT_EQ(SD_playStream(72, 2, 11, 0), 1);
    // Type 11 was still accepted with 1 above; that nothing starts shows only once a frame has
    // run.
    SD_main();
    EXPECT_EQ(sndStreamGetParam(2, kState), 0);
    EXPECT_TRUE(untilIdle(2, 3));
}

TEST(BgmChannels, StopFadesByTime) {
    // The fade length is counted in frames at 60 a second: 500 ms * 60 / 1000 = 30. A time of 0
    // stops without a fade.
    struct { int ms, outLen; } cases[] = {{0, 0}, {1000, 60}, {500, 30}};
    for (auto c : cases) {
        Front f;
        SD_playStream(72, 1, 0, 0);
        // The stream must be playing, state 3, before the stop, or there would be nothing to fade.
        for (int i = 0; i < 6; ++i) SD_main();
        ASSERT_EQ(sndStreamGetParam(1, kState), 3);
        EXPECT_EQ(bgmStopChannel(1, c.ms), 1);
        // The stop call only marks the channel; the fade itself begins in the next frame, which
        // moves it on to 6.
        EXPECT_EQ(bgmGetChannelState(1), 5);
        SD_main();
        EXPECT_EQ(bgmGetChannelState(1), 6);
        if (c.outLen) {
            EXPECT_EQ(sndStreamGetParam(1, kState), 4) << c.ms;
            EXPECT_EQ(sndStreamGetParam(1, kOutLen), c.outLen);
        } else {
            EXPECT_NE(sndStreamGetParam(1, kState), 4);
        }
        // The limit is the fade's own frames plus 40 for winding down.
        EXPECT_TRUE(untilIdle(1, c.outLen + 40)) << c.ms;
    }
}

TEST(BgmChannels, CallerBufferPlaysFromMemory) {
    Front f;
    // Static, so the buffer outlives f, whose destructor runs at the end of this test.
    static u8 block[16];
    ASSERT_EQ(bgmRequestPlay(72, 3, 0, 0, block, 0, 0), 1);
    // Mode 2 marks play from the caller's memory, where a streamed request reads 1.
    EXPECT_EQ(bgmGetChannelPlayMode(3), 2);
    EXPECT_EQ(bgmGetChannelState(3), 3);
    SD_main();
    EXPECT_EQ(bgmGetChannelState(3), 4);
    EXPECT_EQ(sndStreamGetParam(3, kState), 1);
}

TEST(BgmPlaylists, ShuffleNeverPlaysTheLastTrackFirst) {
    // The 7 is a marker: it shows below that a shuffle of one really writes index 0. With one
    // track the rule of the test's name cannot hold, as 0 follows 0.
    int order[1] = {7}, last = -1;
    EXPECT_EQ(bgmShuffle(0, order, &last), 0);
    EXPECT_EQ(bgmShuffle(1, order, &last), 1);
    EXPECT_EQ(order[0], 0);
    EXPECT_EQ(last, 0);
    for (int n = 2; n <= 6; ++n) {
        std::vector<int> o(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) o[size_t(i)] = i;
        // No index equals -1, so the first round may begin with any track.
        last = -1;
        // The order is random, so one round proves little. With n = 2 the rule leaves no choice:
        // after an order ending in 1 the next must begin with 0 and so end in 1 again.
        for (int round = 0; round < 100; ++round) {
            const int prev = last;
            ASSERT_EQ(bgmShuffle(n, o.data(), &last), 1);
            EXPECT_NE(o[0], prev);
            EXPECT_EQ(last, o[size_t(n - 1)]);
            // n distinct values among n places: no track is lost or doubled.
            EXPECT_EQ(std::set<int>(o.begin(), o.end()).size(), size_t(n));
        }
    }
}

TEST(BgmPlaylists, EveryTrackOnceBeforeARepeat) {
    Front f;
    gStarted.clear();
    // Set before the first play, because starting the playlist already reports a track.
    bgmSetNowPlayingCallback(noteStart);
    ASSERT_EQ(bgmPlaylistTableAlloc(2), 1);
    const std::vector<u32> files = {74, 75, 76, 77};
    fillRow(0, files);
    EXPECT_EQ(bgmPlaylistCount(0), 4);
    // Row 2 lies past a table of two rows and counts as empty.
    EXPECT_EQ(bgmPlaylistCount(2), 0);
    bgmPlaylistPlay(0);
    EXPECT_EQ(bgmIsPlaylistActive(), 1);
    EXPECT_EQ(bgmIsBusy(), 1);
    // The first start and eight track ends give nine tracks: two whole cycles of four and the
    // first of a third.
    for (int i = 0; i < 8; ++i) endTrack();
    ASSERT_GE(gStarted.size(), 9u);
    for (int cycle = 0; cycle < 2; ++cycle) {
        const std::set<u32> seen(gStarted.begin() + 4 * cycle, gStarted.begin() + 4 * cycle + 4);
        EXPECT_EQ(seen.size(), 4u) << cycle;
    }
    // Each cycle is a new shuffle, so the seams, tracks 3 to 4 and 7 to 8, are where a track could
    // play twice running.
    EXPECT_NE(gStarted[4], gStarted[3]);
    EXPECT_NE(gStarted[8], gStarted[7]);
    // Started tracks are what the player was given.
    for (int i = 0; i < 3; ++i) SD_main();
    // The callback tells of a track when it is requested, the player gets it some frames later;
    // hence the three frames before this comparison.
    EXPECT_EQ(strmFakeFile(1), gStarted.back());
    bgmPlaylistStop();
    EXPECT_EQ(bgmIsPlaylistActive(), 0);
    // Stopping ends the playlist at once, but its channel still needs frames to wind down.
    ASSERT_TRUE(untilIdle(1));
    // A restart of the manager forgets the callback and the table.
    bgmInit(1);
    EXPECT_EQ(bgmPlaylistCount(0), 0);
    ASSERT_EQ(bgmPlaylistTableAlloc(1), 1);
    fillRow(0, files);
    const size_t told = gStarted.size();
    bgmPlaylistPlay(0);
    EXPECT_EQ(bgmIsPlaylistActive(), 1);
    // The playlist runs but nothing new is noted, which shows that the callback is gone.
    EXPECT_EQ(gStarted.size(), told);
}

TEST(BgmPlaylists, FromTopOnlyOnItsFirstCall) {
    Front f;
    ASSERT_EQ(bgmPlaylistTableAlloc(1), 1);
    fillRow(0, {74, 75, 76, 77, 78});
    bgmPlaylistPlayFromTop(0);
    EXPECT_EQ(bgmPlaylistCurrent(), 74u);
    bgmPlaylistStop();
    ASSERT_TRUE(untilIdle(1));
    bgmPlaylistPlayFromTop(0);
    EXPECT_EQ(bgmIsPlaylistActive(), 1);
    EXPECT_NE(bgmPlaylistCurrent(), 74u);  // the next of the order, not the top again
    // A row of one always plays its only track.
    bgmPlaylistStop();
    ASSERT_TRUE(untilIdle(1));
    ASSERT_EQ(bgmPlaylistTableAlloc(1), 1);
    fillRow(0, {80});
    bgmPlaylistPlay(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bgmPlaylistCurrent(), 80u);
        endTrack();
    }
}

TEST(BgmPlaylists, ResumeIndexReplaysItsTrack) {
    Front f;
    ASSERT_EQ(bgmPlaylistTableAlloc(1), 1);
    fillRow(0, {74, 75, 76, 77});
    // The fourth argument is the resume index: 2 picks the third file, 76. While it stands, a
    // track's end starts the same track again instead of moving on.
    ASSERT_EQ(bgmPlaylistStart(0, 0, 0, 2, nullptr, 0), 1);
    EXPECT_EQ(bgmPlaylistStart(0, 0, 0, 2, nullptr, 0), 0);  // already active
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bgmPlaylistCurrent(), 76u);
        endTrack();
    }
}

TEST(BgmPlaylists, PlayTimeLimitFadesAfterThirtySeconds) {
    // The run with the limit off is the control: the same time passes and the channel must stay in
    // state 4.
    for (int on : {0, 1}) {
        Front f;
        ASSERT_EQ(bgmPlaylistTableAlloc(1), 1);
        fillRow(0, {74, 75});
        bgmSetPlayTimeLimit(on);
        ASSERT_EQ(bgmPlaylistStart(0, 0, 0, 1, nullptr, 0), 1);
        for (int i = 0; i < 6; ++i) SD_main();
        // 2400 ticks of 12.5 ms: 30 s, 1,323,000 frames of output.
        sdrvManualRun(1323000 / 256 - 8, nullptr);
        // 5,159 blocks of 256 are 1,320,704 frames, just short of the limit.
        SD_main();
        EXPECT_EQ(bgmGetChannelState(1), 4);
        // Sixteen more blocks make 1,324,800 frames, past the 1,323,000.
        sdrvManualRun(16, nullptr);
        SD_main();
        EXPECT_EQ(bgmGetChannelState(1), on ? 5 : 4) << on;
        if (on) {
            SD_main();
            EXPECT_EQ(sndStreamGetParam(1, kOutLen), 60);  // the 1000 ms fade
            // Once faded, the resume index is dropped: the next track is the other one.
            for (int i = 0; i < 80 && bgmGetChannelState(1) != 3; ++i) SD_main();
            // The row holds 74 and 75 and began at index 1, so a kept resume index would give 75
            // here.
            EXPECT_EQ(bgmPlaylistCurrent(), 74u);
        }
        // Switched off again so the limit cannot carry over into a later test.
        bgmSetPlayTimeLimit(0);
    }
}

TEST(BgmPlaylists, BoundsAndAllocation) {
    Front f;
    EXPECT_EQ(bgmPlaylistAlloc(0, 4, 0), 0);  // no table
    ASSERT_EQ(bgmPlaylistTableAlloc(2), 1);
    EXPECT_EQ(bgmPlaylistAlloc(2, 4, 0), 0);
    EXPECT_EQ(bgmPlaylistAlloc(-1, 4, 0), 0);
    ASSERT_EQ(bgmPlaylistAlloc(1, 3, 0), 1);
    // The count may not exceed the three places the row was allocated with.
    EXPECT_EQ(bgmPlaylistSetCount(1, 4), 0);
    ASSERT_EQ(bgmPlaylistSetCount(1, 2), 1);
    EXPECT_EQ(bgmPlaylistSetTrack(1, 2, 74), 0);  // past the count
    // 18 is the highest juke index taken.
    EXPECT_EQ(bgmPlaylistSetJukeTrack(19, 1, 0), 0);
    EXPECT_EQ(bgmPlaylistSetJukeTrack(0x100 | 18, 1, 0), 1);  // low 8 bits: 18
    EXPECT_EQ(bgmPlaylistSetJukeTrack(0, 1, 1), 1);
    EXPECT_EQ(bgmJukeTrack(18), 71u);
    EXPECT_EQ(bgmJukeTrack(0), 60u);
    // A row with no tracks starts nothing.
    EXPECT_EQ(bgmPlaylistStart(0, 0, 0, -1, nullptr, 0), 0);
    // Only row 1 was allocated, so starting row 0 must leave the playlist inactive.
    EXPECT_EQ(bgmIsPlaylistActive(), 0);
    EXPECT_EQ(bgmGetMode(), 1);
    EXPECT_EQ(bgmGetPlaylistChannel(), 1);
}

namespace {

// Runs a keyed list for n tracks, ending each once the player has it; the
// files the player was given, in order.
std::vector<u32> listTracks(int n) {
    std::vector<u32> files;
    u32 last = 0;
    int prev = -1;
    // At most 200 frames a track; a list that stalls returns fewer files, which the callers'
    // comparisons catch.
    for (int frame = 0; frame < 200 * n && int(files.size()) < n; ++frame) {
        SD_main();
        const int st = strmGetState(1);
        // Only the change into state 3 counts, so a file that plays for many frames is listed
        // once.
        if (st == 3 && prev != 3) files.push_back(strmFakeFile(1));
        // Ended only if the player already held this file a frame ago, so a new track is not cut
        // off in the frame it appears.
        if (st == 3 && strmFakeFile(1) == last) strmSetFakeState(1, 5);
        last = strmFakeFile(1);
        // Read again because the state may just have been set to 5; keeping the old 3 would hide
        // the next track's start.
        prev = strmGetState(1);
    }
    return files;
}

}  // namespace

TEST(BgmTrackList, KeyedListsPlayInTheirOrder) {
    Front f;
    EXPECT_EQ(bgmListFind(0x9a0884cd), 5);
    EXPECT_EQ(bgmListFind(0x9a088400), -1);
    EXPECT_EQ(bgmListPlay(0x9a0884c8), -1);  // no current list yet
    SD_call(0x9a0884cd);
    EXPECT_EQ(bgmListIsActive(), 1);
    // -2 means a list is already running, unlike the -1 above for no current list.
    EXPECT_EQ(bgmListPlay(0x9a0884c9), -2);  // busy
    // Two rounds of 60, 58, 61 and one more track show that the order wraps without a change.
    EXPECT_EQ(listTracks(7), (std::vector<u32>{60, 58, 61, 60, 58, 61, 60}));
}

TEST(BgmTrackList, RandomListPlaysEveryTrackBeforeARepeat) {
    Front f;
    SD_call(0x9a0884c9);
    const std::vector<u32> files = listTracks(12);
    ASSERT_EQ(files.size(), 12u);
    EXPECT_EQ(files[0], 76u);  // the row's start index, the first time only
    for (int cycle = 0; cycle < 3; ++cycle) {
        const std::set<u32> seen(files.begin() + 4 * cycle, files.begin() + 4 * cycle + 4);
        EXPECT_EQ(seen, (std::set<u32>{74, 75, 76, 77})) << cycle;
    }
    EXPECT_NE(files[4], files[3]);
    EXPECT_NE(files[8], files[7]);
    // The stop key fades the list out with its selector's 500 ms.
    SD_stop(0x9a08852c);
    for (int i = 0; i < 2; ++i) SD_main();
    EXPECT_EQ(sndStreamGetParam(1, kOutLen), 30);
    for (int i = 0; i < 80 && bgmListIsActive(); ++i) SD_main();
    EXPECT_EQ(bgmListIsActive(), 0);
    // Started again, the row no longer begins at its start index every time.
    std::set<u32> firsts;
    // A random first track could be 76 by chance, so twelve restarts are compared; one and the
    // same first track each time would mean a fixed start.
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(bgmListPlay(0x9a0884c9), 0);
        // at() throws if no track started, where [] would read past an empty vector.
        firsts.insert(listTracks(1).at(0));
        bgmListStop(0);
        // The list must be inactive before the next round, or bgmListPlay would answer -2.
        for (int i = 0; i < 80 && bgmListIsActive(); ++i) SD_main();
    }
    EXPECT_GT(firsts.size(), 1u);
}
