// The command router: posting classes, the deferred queues' pace and the codes
// it intercepts.
#include "front_rig.h"

using frig::Front;
using frig::gPosts;

TEST(Router, PostingClassesAndQueuePace) {
    Front f;
    // Classes 0 and 1 reach the driver at once; 5-7 reach nobody.
    sndCommand(0x00000001, 1, 2, 3);
    sndCommand(0x22000033, 0, 0, 0);
    EXPECT_EQ(gPosts.size(), 2u);
    for (u32 w : {0xa0000000u, 0xc0000001u, 0xe0000002u}) EXPECT_EQ(sndCommand(w, 0, 0, 0), 0);
    EXPECT_EQ(gPosts.size(), 2u);
    gPosts.clear();

    // 65 class-4 posts in one frame: the 65th is refused; the rest go one a frame.
    for (u32 i = 0; i < 65; ++i) sndPost(0x82000100 + i, int(i), 0, 0);
    EXPECT_EQ(sndQueueCount(2), 64);
    EXPECT_EQ(sndQueueCommand(0x82000200, 0, 0, 0), 0);
    for (int frame = 0; frame < 64; ++frame) {
        sndFlushQueues();
        ASSERT_EQ(gPosts.size(), size_t(frame + 1));
        EXPECT_EQ(gPosts.back()[0], 0x82000100u + u32(frame));
    }
    sndFlushQueues();
    EXPECT_EQ(gPosts.size(), 64u);
    EXPECT_EQ(sndQueueCount(2), 0);
    gPosts.clear();

    // Ten class-2 posts: eight in the next flush, two in the one after.
    for (u32 i = 0; i < 10; ++i) sndPost(0x42000000 + i, 0, 0, 0);
    sndFlushQueues();
    EXPECT_EQ(gPosts.size(), 8u);
    sndFlushQueues();
    EXPECT_EQ(gPosts.size(), 10u);
    EXPECT_EQ(gPosts[9][0], 0x42000009u);

    // Class 3 is taken and never delivered.
    gPosts.clear();
    EXPECT_EQ(sndQueueCommand(0x62000000, 0, 0, 0), 1);
    Front::frames(3);
    EXPECT_EQ(Front::of(0x62000000).size(), 0u);
}

TEST(Router, InterceptedCodes) {
    Front f;
    sndCommand(0x22000029, 3, 4, 5);
    ASSERT_EQ(Front::of(0x22000029).size(), 1u);
    EXPECT_EQ(Front::of(0x22000029)[0], (frig::Post{0x22000029, 15, 0, 0}));

    gPosts.clear();
    EXPECT_EQ(sndCommand(0x22000101, 9, 9, 9), 0);
    EXPECT_EQ(gPosts, (std::vector<frig::Post>{{0x22000039, 0, 50, 0}, {0x22000039, 1, 50, 0}}));

    // Category 2 stays in the upper layer; 0 and 1 become driver master codes.
    gPosts.clear();
    sndCommand(0x8200000e, 9, 0, 0);
    sndCommand(0x2200000c, 7, 0, 0);
    Front::frames(2);
    EXPECT_EQ(sndCategoryVolume(2), 9);
    EXPECT_EQ(sndCategoryVolume(0), 7);
    EXPECT_EQ(Front::of(0x8200000e).size(), 0u);
    ASSERT_EQ(Front::of(0x82000006).size(), 1u);
    EXPECT_EQ(Front::of(0x82000006)[0][1], 7u);

    // Pause and stop-all codes carry the pause flag; 0x82000005 is sent as 0x82000117.
    sndCommand(0x82000000, 0, 0, 0);
    EXPECT_EQ(sndPaused(), 1);
    sndCommand(0x82000002, 0, 0, 0);
    EXPECT_EQ(sndPaused(), 0);
    gPosts.clear();
    sndCommand(0x82000005, 1, 2, 3);
    Front::frames(3);
    EXPECT_EQ(Front::of(0x82000005).size(), 0u);
    ASSERT_EQ(Front::of(0x82000117).size(), 1u);
    EXPECT_EQ(Front::of(0x82000117)[0], (frig::Post{0x82000117, 1, 2, 3}));
}

TEST(Router, CategoryVolumeScalesByMaster) {
    Front f;
    struct Case {
        int category, level, master;
        u32 code;
        int sent;  // -1: nothing
    } cases[] = {
        {0, 20, 100, 0x82000006, 15}, {1, 10, 100, 0x82000007, 10}, {3, 10, 100, 0, -1},
    };
    for (const Case& c : cases) {
        gPosts.clear();
        EXPECT_EQ(sndSetCategoryVolume(c.category, c.level), 0);
        Front::frames(2);
        if (c.sent < 0) {
            EXPECT_TRUE(gPosts.empty());
            continue;
        }
        ASSERT_EQ(Front::of(c.code).size(), 1u) << c.category;
        EXPECT_EQ(int(Front::of(c.code)[0][1]), c.sent);
    }
    // Category 2's master follows the sound language; 50 % of 15 is 7.
    SD_setSpeechMaster(3);
    EXPECT_EQ(sndConfig().catMaster[2], 64);
    sndSetCategory2Master(50);
    sndSetCategoryVolume(2, 15);
    EXPECT_EQ(sndCategoryVolume(2), 7);
    sndSetCategory2Master(400);
    EXPECT_EQ(sndConfig().catMaster[2], 100);
}
