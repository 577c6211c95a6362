// Models drawn through the GE stand-in and probed at known pixels.
#include "model_test_support.h"

#include "gfx3d/texture_manager.h"

using namespace mdltest;

namespace {

const f32 kFront[4] = {0, 0, 1, 0};
const f32 kWhite[4] = {1, 1, 1, 1};

struct ModelPicture : ModelRig {
    ModelData* fig = nullptr;
    ModelWork* w = nullptr;
    ScePspFMatrix4 world = at(0, 0, 0);

    void SetUp() override {
        ModelRig::SetUp();
        fig = load(mdlw::figure());
        w = workFor(fig);
        mdlSetPartVisible(w, 1, 0);   // the cape hangs in front of the torso
    }
    void draw(u32 clear = 0) {
        beginFrame(clear);
        mdlDrawNow(fig, w, &world);
    }
    Rgb probe(f32 x, f32 y, f32 z) {
        int sx, sy;
        project(x, y, z, &sx, &sy);
        return rgb(sx, sy);
    }
    bool drawnAt(f32 x, f32 y, f32 z) {
        int sx, sy;
        project(x, y, z, &sx, &sy);
        return !background(sx, sy);
    }
};

// Torso front (lit, kit texture) and the top of the left leg (unlit, vertex colours).
constexpr f32 kTorso[3] = {-2, -60, -6};
constexpr f32 kLeg[3] = {-6, -46, -4};

TEST_F(ModelPicture, LitMeshesFollowTheLightUnlitOnesDoNot) {
    lgtSetKind1(0, kFront, kWhite);
    draw();
    const Rgb litTorso = probe(kTorso[0], kTorso[1], kTorso[2]), litLeg = probe(kLeg[0], kLeg[1], kLeg[2]);
    EXPECT_FALSE(drawnAt(40, -62, 0));
    lgtAllOff();
    lgtMarkDirty();
    draw();
    const Rgb darkTorso = probe(kTorso[0], kTorso[1], kTorso[2]), darkLeg = probe(kLeg[0], kLeg[1], kLeg[2]);
    EXPECT_GT(litTorso.r, darkTorso.r + 60);
    EXPECT_GT(darkTorso.r, 0);   // the ambient colour alone
    EXPECT_EQ(litLeg.r, darkLeg.r);
    EXPECT_GT(litLeg.r, 180);
}

TEST_F(ModelPicture, SkinnedTorsoBendsWithTheChestJoint) {
    lgtSetKind1(0, kFront, kWhite);
    draw();
    EXPECT_FALSE(drawnAt(25, -75, -5));
    EXPECT_FALSE(drawnAt(25, -49.5f, -5));
    mdlWorkMatrices(w)[mdlw::kChest].m[12] += 20;   // the chest slides right
    draw();
    EXPECT_TRUE(drawnAt(25, -75, -5));    // the torso's top follows it
    EXPECT_FALSE(drawnAt(25, -49.5f, -5)); // its bottom stays with the hips
}

TEST_F(ModelPicture, MorphWeightsOverThreeFrames) {
    // The head's top is at -92 and rises by 6 at weight 1.
    lgtSetKind1(0, kFront, kWhite);
    const struct { f32 weight; bool at935, at965; } frames[] = {{0.0f, false, false}, {0.5f, true, false}, {1.0f, true, true}};
    for (auto f : frames) {
        w->morphWeights.get()[0] = f.weight;
        draw();
        EXPECT_TRUE(drawnAt(0, -90, -5)) << f.weight;
        EXPECT_EQ(drawnAt(0, -93.6f, -5), f.at935) << f.weight;
        EXPECT_EQ(drawnAt(0, -96.8f, -5), f.at965) << f.weight;
    }
}

TEST_F(ModelPicture, PatchMeshIsDrawnUnlitFromItsControlPoints) {
    mdlSetPartVisible(w, 0, 0);
    mdlSetPartVisible(w, 1, 1);
    draw();
    const Rgb cape = probe(0, -62, -8);
    EXPECT_GT(cape.r, 200);
    EXPECT_GT(cape.g, 200);
    EXPECT_LT(cape.b, 40);
    EXPECT_FALSE(drawnAt(-2, -45, -5));   // no leg: part 0 is hidden
    mdlSetPartVisible(w, 1, 0);
    draw();
    EXPECT_FALSE(drawnAt(0, -62, -8));
}

TEST_F(ModelPicture, OwnDisplayListMeshDrawsThroughTheBoneBlock) {
    // Turned round, the back plate (white, on both skin bones) faces the camera.
    world = {{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}};
    lgtSetKind1(0, kFront, kWhite);
    draw();
    auto green = [&](f32 x) {
        const Rgb c = probe(x, -63, -6);
        return c.g > 200 && c.r < 60 && c.b < 60;
    };
    EXPECT_TRUE(green(0));
    EXPECT_TRUE(green(4));
    EXPECT_FALSE(green(-10));
    mdlWorkMatrices(w)[mdlw::kChest].m[12] += 20;   // half its weight on the chest: it moves by 10
    draw();
    EXPECT_TRUE(green(-10));
    EXPECT_FALSE(green(5));
}

TEST_F(ModelPicture, PitchMarkingsGoalAndBall) {
    ModelData* pitch = load(mdlw::pitch());
    ModelData* goal = load(mdlw::goalFrame());
    ModelData* ball = load(mdlw::football());
    ModelWork *pw = workFor(pitch), *gw = workFor(goal), *bw = workFor(ball);
    lookAt(0, -300, -900, 0, 0, 0);
    const f32 sun[4] = {0.2f, 1, 0.4f, 0};
    lgtSetKind1(0, sun, kWhite);
    beginFrame();
    const ScePspFMatrix4 origin = at(0, 0, 0), goalAt = at(0, 0, 300), ballAt = at(-150, -6, 0);
    mdlDrawNow(pitch, pw, &origin);
    mdlDrawNow(goal, gw, &goalAt);
    mdlDrawNow(ball, bw, &ballAt);
    const Rgb line = probe(0, -0.5f, -200), grass = probe(200, 0, -200);
    const Rgb circle = probe(469, -0.5f, 0), bar = probe(60, -125, 300), post = probe(-187.5f, -60, 297);
    EXPECT_GT(line.r, 200);
    EXPECT_GT(line.b, 200);   // unlit white
    EXPECT_GT(grass.g, grass.r + 40);
    EXPECT_GT(circle.r, 200);
    EXPECT_GT(bar.r, 100);
    EXPECT_GT(post.r, 100);
    EXPECT_GT(rgb(10, 262).g, rgb(10, 262).r + 40);   // grass to the corner of the screen
    int bx, by;
    project(-150, -6, 0, &bx, &by);
    EXPECT_NE(rgb(bx, by).g, grass.g);  // the ball, not grass
}

TEST_F(ModelPicture, SecondPassAddsTheEnvironmentMap) {
    ModelData* ball = load(mdlw::football());
    ModelWork* bw = workFor(ball);
    look(0, 0, -140);
    const ScePspFMatrix4 w0 = at(0, 0, 0);
    lgtSetKind1(0, kFront, kWhite);
    // A dark square of the checker at the ball's centre.
    auto centre = [&] {
        beginFrame();
        mdlDrawNow(ball, bw, &w0);
        return rgb(240, 136);
    };
    const Rgb plain = centre();
    rstSetSecondPass(mdlw::kTexShine);
    const Rgb shiny = centre();
    rstSetSecondPass(0x7777);   // not registered: the pass is skipped
    const Rgb missing = centre();
    rstSetSecondPass(0);
    EXPECT_GT(shiny.r + shiny.g + shiny.b, plain.r + plain.g + plain.b + 60);
    EXPECT_EQ(missing.r, plain.r);
}

TEST_F(ModelPicture, FogBlendsTowardsTheFogColourUnlessSuppressed) {
    lgtSetKind1(0, kFront, kWhite);
    vwSetFogColor(0, 0, 255);
    vwSetFogRange(100, 400);   // the figure stands at 250: about half fogged
    draw();
    const Rgb fogged = probe(kLeg[0], kLeg[1], kLeg[2]);
    rstFogOff();
    draw();
    const Rgb clear = probe(kLeg[0], kLeg[1], kLeg[2]);
    rstFogOn();
    vwSetFogLevel(0);
    draw();
    const Rgb levelZero = probe(kLeg[0], kLeg[1], kLeg[2]);
    EXPECT_GT(fogged.b, fogged.r + 40);
    EXPECT_LT(fogged.r, clear.r - 40);
    EXPECT_EQ(clear.r, levelZero.r);
    EXPECT_EQ(clear.b, levelZero.b);
}

TEST_F(ModelPicture, LightPresetsSetUpTheEngineLights) {
    LightPresetSet* set = lgtPresetSet(0);
    lgtResetPreset(set, 3, 0);
    const f32 red[4] = {1, 0, 0, 1}, extra[4] = {0, 0, 1, 1};
    lgtSetPresetLight(set, 0, 0, kFront, red, extra, 1);   // sent: a red light from the front
    lgtSetPresetLight(set, 1, 0, kFront, kWhite, extra, 0); // kept, never sent
    const f32 dark[4] = {0, 0, 0, 1};
    lgtApplyAmbientPreset(set, 0, dark);
    draw();
    const Rgb t = probe(kTorso[0], kTorso[1], kTorso[2]);
    EXPECT_EQ(lgtActiveCount(), 1);
    EXPECT_GT(t.r, 120);
    EXPECT_LT(t.g, 40);
    EXPECT_LT(t.b, 40);
    // Kind 2 shines along +y in the colour given as extra: a light from below lights no front face.
    lgtSetPresetLight(set, 0, 0, kFront, red, extra, 2);
    draw();
    const Rgb below = probe(kTorso[0], kTorso[1], kTorso[2]);
    EXPECT_LT(below.r, 20);
}

TEST_F(ModelPicture, RenderStateTranslationsReachThePicture) {
    lgtSetKind1(0, kFront, kWhite);
    // The frame start resets the state: each case sets it inside the frame.
    auto torsoWith = [&](void (*set)()) {
        beginFrame();
        set();
        mdlDrawNow(fig, w, &world);
        return drawnAt(kTorso[0], kTorso[1], kTorso[2]);
    };
    const struct { const char* what; void (*set)(); bool drawn; } cases[] = {
        {"defaults", [] {}, true},
        {"alpha never", [] { rstSetAlphaTestPs2(0x1); }, false},
        {"alpha never, colour kept", [] { rstSetAlphaTestPs2(0x1001); }, true},
        {"alpha greater than 8", [] { rstSetAlphaTestPs2(0x8D); }, true},
        {"depth never", [] { rstSetDepthTestPs2(0); }, false},
        {"depth always", [] { rstSetDepthTestPs2(1u << 17); }, true},
        {"depth greater", [] { rstSetDepthTestPs2(3u << 17); }, true},
        {"culling of every face", [] { rstSetCulling(1, 1); rstState().blendSrc = 2; }, true},
        {"blend to nothing", [] { rstState().blendSrc = 10; rstState().blendDst = 10; }, false},
    };
    for (const auto& c : cases) EXPECT_EQ(torsoWith(c.set), c.drawn) << c.what;
    rstSetCulling(0, 0);
    // A screen offset moves the whole picture.
    int sx, sy;
    project(kTorso[0], kTorso[1], kTorso[2], &sx, &sy);
    const f32 off[2] = {40, 0};
    vwSetScreenOffset(off);
    draw();
    EXPECT_TRUE(background(sx, sy) || !background(sx + 40, sy));
    EXPECT_FALSE(background(sx + 40, sy));
}

}  // namespace
