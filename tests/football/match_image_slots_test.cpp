// The match image slots over the emblem cache: the sides' emblems and their
// generated ones, an empty side, a second step that keeps what was filled,
// the release; and the match ball's texture pair.
#include "support/emblem_rig.h"

#include "football/match_ball_setup.h"
#include "football/match_image_slots.h"
#include "football/team_images.h"
#include "gfx2d/texture_handle.h"
#include "menu/emblem_cache.h"
#include "menu/mode_support.h"
#include "players/ball_model.h"
#include "runtime/game_work.h"
#include "screens/setup/match_officials.h"
#include "screens/setup/setup_flow.h"

#include <cstring>
#include <vector>

// In a file of its own: the database's emblem ids are of another type than the cache's.
void slotsTestInstallTeams();
void slotsTestLayCareer(u8 event, const u16* teams, u32 count);

namespace {

struct MatchSlots : emblemrig::Rig {
    void SetUp() override {
        Rig::SetUp();
        if (HasFatalFailure()) return;
        timgMatchSlotsResetForTest();
        slotsTestInstallTeams();
    }
    void TearDown() override {
        timgMatchSlotsReleaseReset();
        timgMatchSlotsRelease();
        Rig::TearDown();
    }
    static void fill(u16 home, u16 away) {
        mstSetup()->teamId[0] = home;
        mstSetup()->teamId[1] = away;
        timgMatchSlotsReset();
        ASSERT_EQ(timgMatchSlotsStep(), 1);
    }
};

TEST_F(MatchSlots, AnEmptySideKeepsItsSlotsEmpty) {
    fill(68, 0xffff);
    ASSERT_EQ(timgMatchSetExists(), 1);
    for (u32 key : {0u, 2u}) {
        EXPECT_EQ(timgMatchSlotValue(key), 68u) << key;
        EXPECT_NE(timgMatchSlot(key)->imageId, 0u) << key;
    }
    EXPECT_EQ(timgMatchSlot(0)->size, 2u);
    EXPECT_EQ(timgMatchSlot(2)->size, 1u);
    EXPECT_EQ(timgMatchSlotValue(4), 458u);   // the side's generated emblem
    EXPECT_EQ(timgMatchSlotImage(4), 0x713eu);
    for (u32 key : {1u, 3u, 5u, 6u, 15u, 16u, 100u}) EXPECT_EQ(timgMatchSlotValue(key), 0xffffu) << key;
    EXPECT_GT(mnTeamImgCacheCount(), 0);

    timgMatchSlotsReleaseReset();
    EXPECT_EQ(timgMatchSlotsRelease(), 1);
    EXPECT_EQ(timgMatchSetExists(), 0);
    EXPECT_EQ(timgMatchSlotValue(0), 0xffffu);
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
}

// Key 14 holds the referee's nation emblem, small, by the official's record.
TEST_F(MatchSlots, TheOfficialSlotTakesTheRefereesNationEmblem) {
    mstOfficials()[0] = 20;   // nation 26
    fill(68, 69);
    const TimgMatchSlot* o = timgMatchSlot(14);
    EXPECT_EQ(o->value, 26u);
    EXPECT_EQ(o->size, 1u);
    EXPECT_NE(o->imageId, 0u);
    EXPECT_EQ(timgMatchSlotImage(14), o->imageId);
    timgMatchSlotsReleaseReset();
    timgMatchSlotsRelease();
    EXPECT_EQ(mnTeamImgCacheCount(), 0);
    // an official index past the table leaves the slot empty
    mstOfficials()[0] = 200;
    fill(68, 69);
    EXPECT_EQ(timgMatchSlotValue(14), 0xffffu);
    mstOfficials()[0] = 0;
}

// The info form gives the texture the texel form gives, with the same
// corners normalised to it; the screens' side and size pick keys 0-3.
TEST_F(MatchSlots, TheInfoFormNormalisesTheSlotsCorners) {
    mstOfficials()[0] = 20;
    fill(68, 69);
    for (u32 key : {0u, 1u, 2u, 3u, 14u}) {
        SCOPED_TRACE(key);
        const s16(*texel)[2] = nullptr;
        f32 texRect[4] = {}, infoRect[4] = {};
        TexHandle* tex = timgMatchSlotTexture(key, &texel, texRect);
        ASSERT_NE(tex, nullptr);
        s16 corners[4][2];
        std::memcpy(corners, texel, sizeof corners);
        const MnSpriteInfo* info = nullptr;
        EXPECT_EQ(timgMatchSlotInfo(key, &info, infoRect), tex);
        ASSERT_NE(info, nullptr);
        const f32 w = f32(txhGetWidth(tex)), h = f32(txhGetHeight(tex));
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(info->corner[c][2], 1.0f) << c;
            EXPECT_NEAR(info->corner[c][0] * w, corners[c][0], 0.5f) << c;
            EXPECT_NEAR(info->corner[c][1] * h, corners[c][1], 0.5f) << c;
        }
        EXPECT_FLOAT_EQ(infoRect[2], texRect[2]);
        EXPECT_FLOAT_EQ(infoRect[3], texRect[3]);
    }
    // the generated emblems go by their fixed image ids
    EXPECT_EQ(timgMatchSlotInfo(4, nullptr, nullptr), timgMatchSlotTexture(4, nullptr, nullptr));
    const MnSpriteInfo* untouched = nullptr;
    for (u32 key : {15u, 16u}) EXPECT_EQ(timgMatchSlotInfo(key, &untouched, nullptr), nullptr) << key;
    EXPECT_EQ(untouched, nullptr);

    struct Pick { int side, large; u32 key; } picks[] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 1}, {1, 1, 3}};
    for (const Pick& p : picks) {
        SCOPED_TRACE(p.key);
        f32 want[4] = {}, size[2] = {};
        const MnSpriteInfo* info = nullptr;
        TexHandle* expected = timgMatchSlotInfo(p.key, nullptr, want);
        EXPECT_EQ(mnMatchSlotTex(p.side, p.large, &info, size), expected);
        EXPECT_NE(info, nullptr);
        EXPECT_FLOAT_EQ(size[0], want[2]);
        EXPECT_FLOAT_EQ(size[1], want[3]);
    }
    EXPECT_NE(mnMatchSlotTex(0, 0, nullptr, nullptr), mnMatchSlotTex(1, 0, nullptr, nullptr)) << "two clubs, two emblems";
    mstOfficials()[0] = 0;
}

TEST_F(MatchSlots, AStepWithTheSetMadeDoesNotRefill) {
    fill(68, 69);
    mstSetup()->teamId[0] = 70;
    timgMatchSlotsReset();
    EXPECT_EQ(timgMatchSlotsStep(), 0);
    EXPECT_EQ(timgMatchSlotsStep(), 1);
    EXPECT_EQ(timgMatchSlotValue(0), 68u);
}

// The match loading lets the shared sets go once the slots are filled: the
// filled emblems keep their own pictures, an emblem not made yet has none, and
// a picture freed under its cache entry is not drawn.
TEST_F(MatchSlots, TheSharedSetsGoOnceTheSlotsAreFilled) {
    EXPECT_EQ(timgImageSetsRegistered(), 1);
    timgSharedResRequest();
    ASSERT_EQ(timgSharedResPoll(), 1);
    fill(68, 69);
    TexHandle* home = timgMatchSlotTexture(0, nullptr, nullptr);
    ASSERT_NE(home, nullptr);
    const int w = txhGetWidth(home), h = txhGetHeight(home);
    ASSERT_TRUE(w > 0 && h > 0);
    const TxhRect all{0, 0, w, h};
    std::vector<u8> before(size_t(w * h) * 4), after(before.size());
    txhReadPixels(home, before.data(), &all);

    timgExtraSetsRelease();
    EXPECT_EQ(imsIsLoaded(1), 0);
    EXPECT_EQ(imsIsLoaded(2), 0);
    ASSERT_EQ(timgMatchSlotTexture(0, nullptr, nullptr), home);
    txhReadPixels(home, after.data(), &all);
    EXPECT_EQ(before, after);
    timgAttachTeam(timgMatchSet(), 1, 70);
    EXPECT_EQ(timgGetTexForTeam(timgMatchSet(), 1, 70, nullptr, nullptr), nullptr) << "no set to make it from";

    const u32 id = txhGetId(home);
    for (int n = 0; n < 16 && txhFind(id); ++n) txhRelease(txhFind(id));
    ASSERT_EQ(txhFind(id), nullptr);
    EXPECT_EQ(timgMatchSlotTexture(0, nullptr, nullptr), nullptr);
}

TEST_F(MatchSlots, TheMatchBallTakesItsTexturePair) {
    struct Case { u32 ball; u8 stored; u32 file; };
    for (const Case c : {Case{0, 0, 0x10000}, Case{9, 9, 0x10012}, Case{10, 10, 0x10018}, Case{23, 23, 0x1002a},
                         Case{30, 9, 0x10012}}) {
        SCOPED_TRACE(c.ball);
        timgSetMatchBall(c.ball);
        u32 a = 0, b = 0;
        pmdBallFiles(&a, &b);
        EXPECT_EQ(dbMatchBall(), c.stored);
        EXPECT_EQ(pmdBallVariant(), c.stored);
        EXPECT_EQ(a, c.file);
        EXPECT_EQ(b, c.file + 1);
    }
}

// A career match of a group event shows the group's teams small in keys
// 6-13; any other event leaves those keys empty.
TEST_F(MatchSlots, AGroupMatchShowsTheGroupsTeams) {
    gwbSetGameMode(GAME_MODE_CAREER);
    const u16 group[3] = {70, 68, 69};
    struct Case { u8 event; bool group; } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.event));
        slotsTestLayCareer(c.event, group, 3);
        fill(68, 69);
        for (u32 i = 0; i < 8; ++i) {
            const u32 want = c.group && i < 3 ? group[i] : 0xffffu;
            EXPECT_EQ(timgMatchSlotValue(6 + i), want) << i;
            EXPECT_EQ(timgMatchSlotTexture(6 + i, nullptr, nullptr) != nullptr, want != 0xffffu) << i;
            if (want != 0xffffu) {
                EXPECT_EQ(timgMatchSlot(6 + i)->size, 1u);
                EXPECT_EQ(timgMatchSlotImage(6 + i), timgMatchSlot(6 + i)->imageId);
            }
        }
        EXPECT_EQ(timgStageTeam(3), 0xffffu);
        timgMatchSlotsReleaseReset();
        timgMatchSlotsRelease();
        EXPECT_EQ(mnTeamImgCacheCount(), 0);
    }
    gwbSetGameMode(0);
}

}  // namespace
