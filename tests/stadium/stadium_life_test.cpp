// Stand areas, the effect kinds' rules and the camera sequences, on fixtures
// laid out byte by byte and on the sample stadium.
#include "stadium_rig.h"

#include "gfx3d/camera.h"
#include "gfx3d/texture_manager.h"
#include "runtime/settings.h"
#include "stadium/camera_shots.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/scene_conditions.h"
#include "stadium/scene_effects.h"
#include "stadium/scene_objects.h"
#include "stadium/scene_settings.h"
#include "stadium/stadium_scene.h"
#include "stadium/stand_data.h"

#include <algorithm>
#include <cmath>

namespace {

using strig::Rig;

void put32(std::vector<u8>& b, u32 at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
void putF(std::vector<u8>& b, u32 at, f32 v) { std::memcpy(b.data() + at, &v, 4); }

// Stand data: 13 header words; stand 1's area list at 64 (word 0), stand 0's
// at 256 (word 3), the light list at 512 (word 8); the other words name an
// empty list at 52.
struct StandBytes {
    std::vector<u8> b = std::vector<u8>(2048, 0);
    StandBytes() {
        for (u32 w = 0; w < 13; ++w) put32(b, 4 * w, 52);
    }
    // `n` areas at `at`, each kind bits `kinds` and all corners at height y.
    void areas(u32 word, u32 at, u32 n, u16 kinds, f32 y) {
        put32(b, 4 * word, at);
        put32(b, at, n);
        for (u32 i = 0; i < n && at + 4 + 64 * (i + 1) <= b.size(); ++i) {
            const u32 a = at + 4 + 64 * i;
            for (u32 c = 0; c < 4; ++c) putF(b, a + 12 * c, 100.0f * f32(i)), putF(b, a + 12 * c + 4, y);
            std::memcpy(b.data() + a + 60, &kinds, 2);
        }
    }
    void lights(u32 n) {
        put32(b, 32, 512);
        put32(b, 512, n);
        for (u32 i = 0; i < n && 516 + 20 * i + 20 <= b.size(); ++i) putF(b, 516 + 20 * i, 1), putF(b, 516 + 20 * i + 8, f32(i));
    }
};

struct StadiumLife : Rig {
    void install(StandBytes& s, int levelA, int levelB, int swap = 0) {
        stsSetCrowdLevels(levelA, levelB);
        stsConditions()->endsSwapped = u8(swap);
        stsSetStandData(place(s.b));
    }
};

TEST_F(StadiumLife, SupportersCountsAndPicks) {
    StandBytes s;
    s.areas(0, 64, 2, 0x6, -300);   // stand 1: two banner areas of both variants
    s.areas(3, 256, 1, 0x8, -5000); // stand 0: one high area of kind 8
    install(s, 2, 0);
    // Team 2 fills stand 0 (no supporters); stands 1-3 take team 1's level 2.
    EXPECT_EQ(stsStandSupporters(0), 0);
    EXPECT_EQ(stsStandSupporters(1), 1);
    EXPECT_EQ(stsStandSupporters(3), 1);
    EXPECT_EQ(stsStandCount(1, 1), 10);
    EXPECT_EQ(stsStandCount(0, 1), 8);
    EXPECT_EQ(stsStandCount(1, 0), 0);
    // Three picks of kind 2 give both areas before either repeats.
    StandArea* a = stsPickStandArea(1, 2);
    StandArea* b = stsPickStandArea(1, 2);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(stsPickStandArea(1, 2), nullptr);
    // The swap puts team 2 in stand 1.
    stsConditions()->endsSwapped = 1;
    EXPECT_EQ(stsStandSupporters(1), 0);
    EXPECT_EQ(stsStandSupporters(0), 1);
}

TEST_F(StadiumLife, HighAreasAreSkippedForCrowdKindsOnly) {
    StandBytes s;
    s.areas(0, 64, 2, 0x7 | 0x8, -5000);
    install(s, 1, 1);
    // Every area fails the height test: a null answer, not an endless cycle.
    EXPECT_EQ(stsPickStandArea(1, 2), nullptr);
    EXPECT_EQ(stsPickStandArea(1, 4), nullptr);
    EXPECT_NE(stsPickStandArea(1, 8), nullptr);
    EXPECT_EQ(stsPickStandArea(1, 0x10), nullptr);   // no area of that kind
}

TEST_F(StadiumLife, LightPointsAreCappedAndChecked) {
    StandBytes s;
    s.lights(40);
    install(s, 1, 1);
    EXPECT_EQ(stsLightPointCount(), 28);
    f32 pos[3], size;
    int group, flare;
    EXPECT_EQ(stsLightPoint(27, pos, &size, &group, &flare), 1);
    EXPECT_EQ(pos[0], 27.0f);
    EXPECT_EQ(stsLightPoint(28, pos, &size, &group, &flare), 0);
    EXPECT_EQ(stsLightPoint(-1, pos, &size, &group, &flare), 0);
}

TEST_F(StadiumLife, ListsThatLeaveTheBlockCountAsEmpty) {
    StandBytes s;
    s.areas(0, 64, 1000, 0x7, -300);   // 1000 areas do not fit
    put32(s.b, 32, 4000);                // the lights past the block
    install(s, 1, 1);
    EXPECT_EQ(stsPickStandArea(1, 2), nullptr);
    EXPECT_EQ(stsLightPointCount(), 0);
    EXPECT_EQ(stsStandKinds(1), 0);
}

TEST_F(StadiumLife, FlashGroupsArmFireAndWaitForTheMode) {
    ASSERT_TRUE(startSample());
    stfxCreate(0x80);
    stfxArmFlashes(0xf);
    stfxArmFlashes(4);
    stfxSetFlashChance(2, 0);
    stfxSetFlashChance(3, 0);
    void* st = stfxState(7);
    for (int i = 0; i < 5; ++i) {
        stfxFlashesUpdate(st);
        EXPECT_EQ(stfxFlashFired(2), 1);
        EXPECT_EQ(stfxFlashFired(0) | stfxFlashFired(1) | stfxFlashFired(3), 0);
    }
    // Group 3 fires in the update but is drawn only in mode 1.
    stfxArmFlashes(8);
    stfxSetFlashChance(3, 0);
    stfxFlashesUpdate(st);
    stfxFlashesDraw(st, 3);
    EXPECT_EQ(stfxFlashFired(3), 1);
    stfxSetFlashMode(1);
    stfxFlashesDraw(st, 3);
    EXPECT_EQ(stfxFlashFired(3), 0);
}

TEST_F(StadiumLife, SmokeLifeColoursAndZeroAim) {
    ASSERT_TRUE(startSample());
    stfxCreate(0x4000);
    void* st = stfxState(14);
    const f32 pos[3] = {0, -10, 0}, aim[3] = {0, -3, 0}, down[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
    stfxSmokeStart(0, pos, down, 10, 20, 0.9f);   // aims downwards: ignored
    stfxSmokeStart(0, pos, aim, 10, 2, 0.9f);     // too narrow
    stfxSmokeStart(0, pos, aim, 10, 20, 1.0f);
    stfxSmokeUpdate(st);
    EXPECT_EQ(stfxSmokeLive(0), 0u);
    stfxSmokeStart(0, pos, aim, 10, 20, 0.9f);
    stfxSmokeUpdate(st);   // puff 0 is born
    int frames = 0;
    while (stfxSmokeLife(0, 0) > 0 && frames < 100) stfxSmokeUpdate(st), ++frames;
    EXPECT_EQ(frames, 44);
    // The 8-bit closeness of the colours.
    struct Case {
        u8 a[4], b[4];
        bool dflt;
    } cases[] = {{{200, 0, 0, 255}, {195, 5, 3, 255}, true},
                 {{0, 0, 0, 255}, {86, 85, 85, 255}, true},
                 {{0, 0, 0, 255}, {50, 0, 0, 255}, false}};
    for (const Case& c : cases) {
        stfxSetSmokeColour(0, c.a);
        stfxSetSmokeColour(1, c.b);
        u8 out[4];
        ASSERT_EQ(stfxSmokeColourOf(0, out), 1);
        EXPECT_EQ(out[0] == 255 && out[1] == 255 && out[2] == 255, c.dflt) << int(c.b[0]);
    }
    // A zero aim: the puff stands still and is free after its first step.
    stfxSmokeStart(1, pos, zero, 10, 20, 0.9f);
    stfxSmokeUpdate(st);
    EXPECT_EQ(stfxSmokeLife(1, 0), 1.0f);
    stfxSmokeUpdate(st);
    EXPECT_EQ(stfxSmokeLife(1, 0), 0.0f);
    EXPECT_FALSE(std::isnan(stfxSmokeLife(1, 0)));
}

TEST_F(StadiumLife, ConfettiFiresThirtyThenTwoAFrame) {
    ASSERT_TRUE(startSample());
    stfxCreate(0x2000);
    const f32 from[3] = {0, -40, 0}, aim[3] = {0, -5, 0}, up[3] = {0, 1, 0}, ground[3] = {0, 0, 0};
    stfxConfettiStart(ground, aim, 2, 40, 0.5f, 0.9f);
    stfxConfettiStart(from, up, 2, 40, 0.5f, 0.9f);
    stfxConfettiStart(from, aim, 2, 80, 0.5f, 0.9f);
    stfxConfettiStart(from, aim, 2, 40, 0.5f, 1.0f);
    EXPECT_EQ(stfxConfettiCount(), 0u);
    stfxConfettiStart(from, aim, 2, 40, 0.5f, 0.9f);
    EXPECT_EQ(stfxConfettiCount(), 30u);
    stfxConfettiUpdate(stfxState(13));
    EXPECT_EQ(stfxConfettiCount(), 32u);
    for (int i = 0; i < 400; ++i) stfxConfettiUpdate(stfxState(13));
    EXPECT_LE(stfxConfettiCount(), 625u);
}

TEST_F(StadiumLife, CarpetCountTextureAndFade) {
    ASSERT_TRUE(startSample());
    stfxCreate(0x8000);
    stfxSetCarpetCount(5);
    stfxSetCarpetCount(1);
    stfxSetCarpetTexture(1, 123);   // past the count: ignored, nothing breaks
    stfxSetCarpetAlpha(200);
    stfxSetCarpetFade(2, 200, 10);
    void* st = stfxState(15);
    stfxCarpetsUpdate(st);
    EXPECT_EQ(stfxCarpetAlpha(), 198);
    for (int i = 0; i < 9; ++i) stfxCarpetsUpdate(st);
    EXPECT_EQ(stfxCarpetAlpha(), 0);
}

TEST_F(StadiumLife, GustLevels) {
    struct {
        int f, level;
    } cases[] = {{77, 7}, {13, 1}, {0, 10}, {90, 10}, {27, 9}};
    for (const auto& c : cases) EXPECT_EQ(stfxCornerGustLevel(c.f), c.level) << c.f;
}

TEST_F(StadiumLife, GlowFacingWithoutFocalStaysANumber) {
    ASSERT_TRUE(startSample());
    stfxCreate(0x40);
    ASSERT_NE(stfxState(6), nullptr);
    camSetFocal(0);
    scnr::frame();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(std::isnan(stfxGlowFacing(i)));
}

// The sample's sequence 0: three shots of 40, 30 and 24 frames.
TEST_F(StadiumLife, SequenceZeroPlaysEveryShotAndItsCommands) {
    ASSERT_TRUE(startSample());
    stsShotLoad(0);
    ASSERT_EQ(stsCameraShotCount(), 3u);
    EXPECT_EQ(stsCameraSequenceFrames(), 41u + 31u + 25u);
    stsShotStart();
    u32 frames = 0;
    int done = 0;
    while (!done && frames < 1000) {
        done = stsShotFrameCounted();
        ++frames;
        Vec4 eye;
        camGetEye(&eye);
        if (frames == 1) {
            EXPECT_EQ(eye.x, -12500.0f);   // shot 0's start key
            EXPECT_EQ(stsIsObjectVisible(7), 0);
            EXPECT_NE(stfxDrawMask() & 0x800, 0u);
        }
        if (frames == 42) {
            EXPECT_EQ(stsIsObjectVisible(7), 1);
        }
    }
    EXPECT_EQ(frames, 41u + 31u + 25u);
    stsShotStop();
    EXPECT_EQ(stfxCreatedMask() & kSequenceEffects, 0u);
}

TEST_F(StadiumLife, PairModeAndRestrictedFlags) {
    ASSERT_TRUE(startSample());
    stsShotLoad(0);
    // Pair mode with a draw of 1 starts at the even shot 0 and plays two shots.
    u32 seed = 1;
    for (; seed < 1000; ++seed) {
        rndSeed(seed);
        if (rndInt(3) == 1) break;
    }
    rndSeed(seed);
    stsSetCameraShotMode(2, 1);
    stsStartCameraSequence();
    EXPECT_EQ(stsCameraShotPosition(), 0);
    u32 frames = 0;
    while (!stsPlayCameraShots() && frames < 1000) ++frames;
    EXPECT_EQ(frames + 1, 41u + 31u);
    // Restricted: shot 0's 0x200 | 0x400 | 0x80 | 0x40 | 0x10 leaves only the glows.
    rndSeed(seed);
    stsStartCameraSequence();
    stsPlayCameraShots();
    EXPECT_EQ(stfxDrawMask() & kSequenceEffects, 0x40u);
    stsEndCameraSequence();
}

TEST_F(StadiumLife, ScreenFlashSubtractsThenAdds) {
    ASSERT_TRUE(startSample());
    scnr::frame();
    const texw::Picture before = scnr::grab();
    stfxCreate(0x80);
    stfxResume(0x80);
    stfxArmFlashes(1);
    stfxSetFlashChance(0, 0);
    scnr::frame();
    const texw::Picture after = scnr::grab();
    // A few pixels change with the scene between the two frames; black comes
    // out near 50 in the draw buffer's steps.
    int black = 0, blackTo50 = 0, lighter = 0;
    for (int y = 0; y < 272; y += 4)
        for (int x = 0; x < 480; x += 4) {
            const int b = int(before.at(x, y) & 255), a = int(after.at(x, y) & 255);
            if (b == 0) ++black, blackTo50 += a >= 40 && a <= 50;
            if (b == 255) {
                EXPECT_EQ(a, 255);
            }
            lighter += a > b;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(blackTo50 * 10, black * 9);
    EXPECT_GT(lighter, 0);
}

TEST_F(StadiumLife, StreamersShowInThePresentationFrames) {
    scnr::Conditions c;
    c.crowd[0] = c.crowd[1] = 2;
    ASSERT_TRUE(startSample(c));
    stsShotLoad(0);
    stsShotStart();
    for (int i = 0; i < 30; ++i) {
        stsShotFrameCounted();
        camFrameUpdate();
        scnr::setCamera(nullptr, nullptr);
        stsUpdateTask();
    }
    EXPECT_GT(stfxStreamersActive(), 0u);
}

}  // namespace

namespace {

struct CrowdCloth : strig::Rig {
    void start(int a, int b) {
        scnr::Conditions c;
        c.crowd[0] = a, c.crowd[1] = b;
        ASSERT_TRUE(startSample(c));
    }
};

TEST_F(CrowdCloth, BannerAndFlagCountsByLevelAndVariant) {
    start(3, 3);
    stfxCreate(0x6);
    stfxLayoutCrowd(1);
    EXPECT_EQ(stfxBannerCount(0), 14u);
    EXPECT_EQ(stfxCrowdFlagCount(0), 6u);
    // The same variant again lays nothing out, even with fewer supporters now.
    stsSetCrowdLevels(1, 1);
    stfxSetupCloth();
    stfxLayoutCrowd(1);
    EXPECT_EQ(stfxBannerCount(0), 14u);
    stsSetCrowdLevels(3, 3);
    stfxLayoutCrowd(0);
    EXPECT_EQ(stfxBannerCount(0), 12u);
    EXPECT_EQ(stfxCrowdFlagCount(1), 4u);
    // The second side's stand takes 28991 whichever way round the ends are.
    stsConditions()->endsSwapped = 0;
    EXPECT_EQ(stfxEndTexture(1), 28991u);
    EXPECT_EQ(stfxEndTexture(0), 28990u);
    stsConditions()->endsSwapped = 1;
    EXPECT_EQ(stfxEndTexture(0), 28991u);
}

// The sides' cloth textures stay registered in memory of their own until the
// scene frees them: the next scene's allocations never write into them.
TEST_F(CrowdCloth, ClothTexturesLiveUntilFreed) {
    start(3, 3);
    stfxFreeClothTextures();
    const u8 red[4] = {200, 20, 20, 255};
    stfxSetClothColours(0, red);
    stfxSetupCloth();
    for (u32 id : {28990u, 28991u}) {
        TexImage* t = txmFind(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_GT(memUsableSize(t), 0u) << id << ": registered from freed memory";
        EXPECT_EQ(t->widthExp, 4) << id;
        EXPECT_EQ(t->heightExp, 4) << id;
    }
    stfxFreeClothTextures();
    EXPECT_EQ(txmFind(28990), nullptr);
    EXPECT_EQ(txmFind(28991), nullptr);
}

// A shot's effects command lays the flags out for bit 0's variant and the
// banners for bit 2's, each apart; restricted, it keeps only its glows.
TEST_F(CrowdCloth, AShotsEffectsCommandLaysFlagsAndBannersApart) {
    start(3, 3);
    auto variantOf = [](int bit) {
        const u8* st = static_cast<const u8*>(stfxState(bit));
        s32 v = -9;
        if (st) std::memcpy(&v, st + 8, 4);
        return v;
    };
    struct {
        u32 flags;
        int restricted;
        s32 flagVariant, bannerVariant;   // -9: the kind is not there
        u32 drawn;                        // of kinds 0x2, 0x4, 0x40, 0x80
    } cases[] = {
        {1u | 8u, 0, 0, 1, 0x6},
        {1u, 0, 0, -9, 0x2},
        {4u, 0, -9, 0, 0x4},
        {0xC3u, 1, -9, -9, 0x40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        std::vector<u8> b(8 + 68 + 3 * 4, 0);
        put32(b, 0, 1);
        put32(b, 4, 8);
        const u32 cmds[3] = {0xff000004u, c.flags, 0xff000000u};
        for (int i = 0; i < 3; ++i) put32(b, 8 + 68 + 4 * i, cmds[i]);
        SceneBlock blk = place(b);
        wrU32(blk.p + 4, mem::addrOf(blk.p) + 8);
        SceneBlock saved = stsBlocks().propSet;
        stsBlocks().propSet = blk;
        stfxFree(0x6 | 0x40 | 0x80);
        stsSetCameraShotMode(0, c.restricted);
        stsStartCameraSequence();
        stsPlayCameraShots();
        EXPECT_EQ(variantOf(1), c.flagVariant);
        EXPECT_EQ(variantOf(2), c.bannerVariant);
        EXPECT_EQ(stfxDrawMask() & (0x6u | 0x40u | 0x80u), c.drawn);
        stsEndCameraSequence();
        stsBlocks().propSet = saved;
    }
}

TEST_F(CrowdCloth, AnEndWithoutSupportersHasNoCloth) {
    start(3, 0);   // team 2 fills stand 0, the end of end 1
    stfxCreate(0xe);
    stfxLayoutCrowd(0);
    EXPECT_EQ(stfxCrowdFlagCount(1), 0u);
    EXPECT_EQ(stfxBannerCount(1), 0u);
    EXPECT_GT(stfxBannerCount(0), 0u);
    EXPECT_EQ(stfxGiantFlagActive(1), 0);
    EXPECT_EQ(stfxGiantFlagActive(0), 1);
    stsSetCrowdLevels(0, 0);
    stfxSetupCloth();
    stfxFree(0xe);
    stfxCreate(0xe);
    EXPECT_EQ(stfxState(1), nullptr);   // no supporters anywhere: no crowd kinds
}

TEST_F(CrowdCloth, GiantFlagCornersStayPinned) {
    start(3, 3);
    stfxCreate(0x8);
    void* st = stfxState(3);
    ASSERT_NE(st, nullptr);
    // Seen from behind the goal of end 0, so the sheet is in view and stepped.
    const f32 eye[3] = {9000, -3000, 0}, target[3] = {18000, -2000, 0};
    scnr::setCamera(eye, target);
    scnr::frame();
    f32 centre = 0;
    for (int i = 0; i < 200; ++i) {
        stfxGiantFlagUpdate(st);
        for (int corner : {0, 10, 110, 120}) EXPECT_EQ(stfxGiantFlagHeight(0, corner), 0.0f);
        centre = std::max(centre, std::fabs(stfxGiantFlagHeight(0, 60)));
    }
    EXPECT_GT(centre, 0.0f);
    scnr::setCamera(nullptr, nullptr);
}

}  // namespace

namespace {

struct LifePicture : strig::Rig {
    // Pixels that differ between two pictures inside a box around a point of game space.
    static int changedAround(const texw::Picture& a, const texw::Picture& b, int cx, int cy, int r) {
        int n = 0;
        for (int y = std::max(0, cy - r); y < std::min(272, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(480, cx + r); ++x) n += a.at(x, y) != b.at(x, y);
        return n;
    }
    static int lum(const texw::Picture& p, int x, int y) {
        const u32 c = p.at(std::clamp(x, 0, 479), std::clamp(y, 0, 271));
        return int(c & 255) + int(c >> 8 & 255) + int(c >> 16 & 255);
    }
};

// Looking into corner 0 (scene (-2690, 0, 1740), game (13450, 0, 8700)).
constexpr f32 kCornerEye[3] = {11800, -700, 6900}, kCornerTarget[3] = {13450, -350, 8700};

TEST_F(LifePicture, TheNearestCornerFlagWavesOnlyWithTheSceneSwitch) {
    for (int on = 1; on >= 0; --on) {
        ASSERT_TRUE(startSample());
        auto* settings = const_cast<u8*>(stsGetSceneSettings());
        ASSERT_NE(settings, nullptr);
        settings[4] = u8(on);
        stfxFree(0x1);
        stfxCreate(0x1);
        stfxResume(0x1);
        scnr::setCamera(kCornerEye, kCornerTarget);
        scnr::frame();
        int sx, sy;
        ASSERT_TRUE(scnr::project(13450, -400, 8700, &sx, &sy));
        const texw::Picture first = scnr::grab();
        int changed = 0;
        for (int i = 0; i < 40; ++i) {
            scnr::frame();
            changed = std::max(changed, changedAround(first, scnr::grab(), sx, sy, 60));
        }
        EXPECT_EQ(stfxCornerDrawnFlag(), 0);
        if (on) {
            EXPECT_GT(changed, 20);
        } else {
            EXPECT_EQ(changed, 0);
        }
        scnr::setCamera(nullptr, nullptr);
        scnr::stop();
    }
}

TEST_F(LifePicture, AFloodlightGlowsBrighterThanBesideIt) {
    ASSERT_TRUE(startSample());
    // Towards the floodlight at game (-15000, -7000, -12000).
    const f32 eye[3] = {-3000, -2500, 4000}, target[3] = {-15000, -7000, -12000};
    scnr::setCamera(eye, target);
    scnr::frame();
    const texw::Picture p = scnr::grab();
    int sx, sy;
    ASSERT_TRUE(scnr::project(-15000, -7000, -12000, &sx, &sy));
    EXPECT_GT(stfxGlowFacing(2), 0.7f);   // group 1's first light, straight ahead
    EXPECT_GT(lum(p, sx, sy), lum(p, sx - 120, sy) + 60);
    scnr::setCamera(nullptr, nullptr);
}

}  // namespace

namespace {

TEST_F(LifePicture, SmokeAndConfettiShowAtTheirPlaces) {
    ASSERT_TRUE(startSample());
    scnr::frame();
    const texw::Picture before = scnr::grab();
    stfxCreate(0x6000);
    stfxResume(0x6000);
    const u8 red[4] = {220, 30, 30, 255};
    stfxSetSmokeColour(0, red);
    stfxSetConfettiColours(red, red);
    const f32 pos[3] = {0, -10, 0}, up[3] = {0, -4, 0}, from[3] = {0, -40, 0}, aim[3] = {0, -14, 0};
    stfxSmokeStart(0, pos, up, 60, 20, 0.96f);
    stfxConfettiStart(from, aim, 10, 50, 0.6f, 0.9f);
    for (int i = 0; i < 40; ++i) scnr::frame();
    const texw::Picture after = scnr::grab();
    int sx, sy, red1 = 0, red0 = 0;
    ASSERT_TRUE(scnr::project(0, -150, 0, &sx, &sy));
    for (int y = std::max(0, sy - 60); y < std::min(272, sy + 60); ++y)
        for (int x = std::max(0, sx - 60); x < std::min(480, sx + 60); ++x) {
            const u32 a = after.at(x, y), b = before.at(x, y);
            red1 += (a & 255) > ((a >> 8) & 255) + 60;
            red0 += (b & 255) > ((b >> 8) & 255) + 60;
        }
    EXPECT_GT(red1, red0 + 20) << red1 << " " << red0;
}

}  // namespace

namespace {

// A prop set laid out by hand: {count 1, item offset 8}, then one shot of
// duration 0 whose commands hide objects 3 and 40 and part 2 of object 30,
// with no end code: the list stops at the block's end.
TEST_F(StadiumLife, AShotTableFromItsBytes) {
    ASSERT_TRUE(startSample());
    std::vector<u8> b(8 + 68 + 6 * 4, 0);
    put32(b, 0, 1);
    put32(b, 4, 8);
    putF(b, 8 + 8, 500);      // focal at the start
    putF(b, 8 + 12, 1000);    // eye x at the start
    putF(b, 8 + 36, 500);
    const u32 cmds[6] = {0xff000002u, (1u << 3) | (1u << 30), 0xff000003u, 30, 1u << 2, 0x12345678u};
    for (int i = 0; i < 6; ++i) put32(b, 8 + 68 + 4 * i, cmds[i]);
    SceneBlock blk = place(b);
    // As the prop set loader leaves it: the item offsets made addresses.
    wrU32(blk.p + 4, mem::addrOf(blk.p) + 8);
    SceneBlock saved = stsBlocks().propSet;
    stsBlocks().propSet = blk;
    stsSetCameraShotMode(0, 0);
    stsStartCameraSequence();
    EXPECT_EQ(stsCameraSequenceFrames(), 2u);   // duration 0 counts as 1
    EXPECT_EQ(stsPlayCameraShots(), 0);
    EXPECT_EQ(stsIsObjectVisible(3), 0);
    EXPECT_EQ(stsIsObjectVisible(4), 1);
    Vec4 eye;
    camGetEye(&eye);
    EXPECT_EQ(eye.x, 1000.0f);
    EXPECT_EQ(stsPlayCameraShots(), 1);
    stsEndCameraSequence();
    stsBlocks().propSet = saved;
    // No shots at all: finished at once.
    stsBlocks().propSet = {};
    stsStartCameraSequence();
    EXPECT_EQ(stsPlayCameraShots(), 1);
    EXPECT_EQ(stsLoopCameraShots(), 1);
    stsBlocks().propSet = saved;
}

TEST_F(StadiumLife, StreamersSpawnAtMostOneAFrame) {
    ASSERT_TRUE(startCrowded());
    stfxCreate(0x800);
    void* st = stfxState(11);
    u32 last = 0, most = 0;
    for (int i = 0; i < 400; ++i) {
        stfxStreamersUpdate(st);
        const u32 n = stfxStreamersActive();
        EXPECT_LE(n, last + 1);
        EXPECT_LE(n, 100u);
        most = std::max(most, n);
        last = n;
    }
    EXPECT_GT(most, 20u);
}

}  // namespace
