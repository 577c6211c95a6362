// The front end's roads by SoundId kind, its special load machine and tables.
#include "front_rig.h"

#include "sound/bgm.h"
#include "sound/sound_stream.h"

using frig::Front;
using frig::gPosts;

TEST(SoundFront, RoadsByKind) {
    Front f;
    // Kind 0 and id 0: nothing at all.
    SD_call(0);
    SD_call(0x80000005);
    Front::frames(2);
    EXPECT_TRUE(gPosts.empty());

    // A sound start goes through queue C with volume 127, pan 64 and spare 1.
    SD_call(0x8c028010);
    EXPECT_TRUE(gPosts.empty());
    Front::frames(1);
    EXPECT_EQ(Front::of(0x8c028010), (std::vector<frig::Post>{{0x8c028010, 0x7f0040, 1, 0}}));

    // SD_stop of a start id stops that id, even one the scheduler would replace.
    gPosts.clear();
    SD_stop(0x8c0700f8);
    Front::frames(1);
    EXPECT_EQ(Front::of(0x82000008), (std::vector<frig::Post>{{0x82000008, 0x8c0700f8, 0, 0}}));

    // SD_callEx packs its parameters; a control id is refused there.
    gPosts.clear();
    SD_callEx(0x8c028011, 100, 10, -3, 1);
    SD_callEx(0x22000033, 1, 2, 3, 4);
    Front::frames(1);
    u32 p1 = 0, p2 = 0;
    SD_lastStartParams(&p1, &p2);
    EXPECT_EQ(p1, 100u << 16 | 10u);
    EXPECT_EQ(p2, u32(-3) << 16 | 1u);
    EXPECT_EQ(Front::of(0x8c028011).size(), 1u);
    EXPECT_EQ(Front::of(0x22000033).size(), 0u);

    // Kind-11 streams play on the channel of bits 10-14; kind 14 does nothing,
    // but its stop still fades the channel.
    // The BGM channel starts its stream at the next frame.
    SD_call(0x96088400 | 10);
    EXPECT_EQ(bgmGetChannelState(1), 3);
    Front::frames(1);
    EXPECT_EQ(bgmGetChannelState(1), 4);
    EXPECT_EQ(sndStreamGetParam(1, 12), 1);
    SD_call(0x9c088400 | 10);
    Front::frames(2);
    EXPECT_EQ(strmFakeFile(1), 74u);  // entry 10 of the stream table
    SD_stop(0x9c088400 | 10);
    EXPECT_EQ(bgmGetChannelState(1), 5);
    Front::frames(1);
    EXPECT_EQ(sndStreamGetParam(1, 12), 4);
    EXPECT_EQ(sndStreamGetParam(1, 11), 30);  // 500 ms at 60 frames a second

    // Disabled: every call is a no-op and queries answer their disabled value.
    SD_setEnabled(0);
    gPosts.clear();
    SD_call(0x8c028010);
    EXPECT_EQ(SD_voiceCmd(0, 16, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SD_playStream(72, 1, 0, 0), 1);
    EXPECT_EQ(SD_stopStream(1, 0), 1);
    SD_main();
    EXPECT_TRUE(gPosts.empty());
}

TEST(SoundFront, FrameCounterSpecialIdsAndTables) {
    Front f;
    SD_setFrameCounter(0x0ffffffe);
    SD_main();
    EXPECT_EQ(SD_frameCounter(), 0x0fffffffu);
    SD_main();
    EXPECT_EQ(SD_frameCounter(), 0u);

    for (int id : {99, 113}) {
        SD_dispatchSpecial(id);
        EXPECT_EQ(SD_specialStep(), 0) << id;
    }
    SD_dispatchSpecial(105);
    EXPECT_EQ(SD_specialStep(), 1);
    EXPECT_EQ(SD_specialStep(), 0);
    EXPECT_EQ(SD_specialStep(), 0);

    EXPECT_EQ(SD_bgmIdForScene(1), 0u);
    EXPECT_EQ(SD_bgmIdForScene(0), 0x9608843eu);
    EXPECT_EQ(SD_bgmIdForScene(229), 0x9608844eu);
    EXPECT_EQ(SD_streamFileId(104), 74403u);
    EXPECT_EQ(SD_streamFileId(-1), 74403u);
    EXPECT_EQ(SD_streamFileId(51), 0u);
    EXPECT_EQ(SD_streamFileId(103), 80u);

    // The boot set-up: the category volumes at 15, slots 0-2 reserved.
    EXPECT_EQ(sndCategoryVolume(0), 15);
    EXPECT_EQ(sndCategoryVolume(2), 15);
    EXPECT_EQ(sndFrameRate(), 60);
}

TEST(SoundFront, SetVolumeCat0KeepsANonZeroLevel) {
    Front f;
    SD_setVolumeCat0(1);
    Front::frames(2);
    ASSERT_EQ(Front::of(0x82000006).size(), 1u);
    EXPECT_EQ(Front::of(0x82000006)[0][1], 1u);
}
