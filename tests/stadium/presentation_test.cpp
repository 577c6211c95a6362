// The presentation's people: the figures' placements, the walking mascot on
// its own motion file, the presentation characters, and the fades of the
// paper streamers and ribbons.
#include "stadium_rig.h"

#include "anim_writer.h"
#include "football/match_conditions.h"
#include "gfx3d/animation.h"
#include "gfx3d/camera.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "matchview/extra_slots.h"
#include "matchview/motion.h"
#include "motion_writer.h"
#include "players/character_record.h"
#include "players/character_resource.h"
#include "players/match_rate.h"
#include "players/prop_kinds.h"
#include "runtime/settings.h"
#include "stadium/effects/effect_kinds.h"
#include "stadium/extra_model_step.h"
#include "stadium/mascot.h"
#include "stadium/object_tables.h"
#include "stadium/prop_chars.h"
#include "stadium/props.h"
#include "stadium/scene_effects.h"
#include "support/mascot_rig.h"

#include <cmath>
#include <numbers>

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;

// Shared state for the tests on props, characters and the mascot. Each test starts with a 60 time
// base, an empty character list and the sample object table in slot 0, so an animation of its own
// has to go in another slot, as walkInSlot2 does.
struct Presentation : strig::Rig {
    void SetUp() override {
        Rig::SetUp();
        anmSetTimeBase(60);
        chrResetList();   // records of earlier tests went with their heaps
        // slot 0: the sample object table (trophy, figure)
        const std::vector<u8> file = scnw::sampleObjectTable();
        u8* b = copy(file);
        ASSERT_EQ(stsTableParseTexBlock(0, b, u32(file.size())), 1);
    }
    // Puts back the module-wide state the tests change: the palette and angle sources, the motion
    // key table, the rates and the resource slots. The mascot and the props go before the tables,
    // and Rig::TearDown comes last.
    void TearDown() override {
        stsMascotStop();
        mascotrig::clear();
        stsPropsRemoveAll();
        stsTablesResetForMatch();
        stsPropSetPaletteSource(nullptr);
        stsPropSetAngleSource(nullptr);
        chrResetResourceSlots();
        motBank()->keyTable.set(nullptr);
        motSetFrameFactor(1);
        anmResetTimeBase();
        Rig::TearDown();
    }
    // Returns a 64-byte aligned copy in heap 1, which outlives the vector it came from. It is
    // static so that the MascotPicture test, which has no fixture, can call it too.
    static u8* copy(const std::vector<u8>& b) {
        auto* p = static_cast<u8*>(memAllocAligned(1, 64, u32(b.size())));
        std::memcpy(p, b.data(), b.size());
        return p;
    }
    // Table slot 2: one animation, the figure's walk.
    static void walkInSlot2() {
        // The header is padded to 64 bytes: count 1 at 0, table offset 8 at 4, and entry 0 at 8
        // pointing to 64, where the animation begins. As copy() aligns the block to 64, the
        // animation is aligned as well.
        const std::vector<u8> anim = animw::buildSkeletal(animw::figureWalk(), false, true);
        std::vector<u8> t(64, 0);
        strig::put32(t, 0, 1);
        strig::put32(t, 4, 8);
        strig::put32(t, 8, 64);
        t.insert(t.end(), anim.begin(), anim.end());
        // A failed ASSERT returns from this helper only, so the calling test would carry on
        // without the animation.
        ASSERT_EQ(stsTableParseBlock(2, copy(t), u32(t.size())), 1);
    }
};

TEST_F(Presentation, TheGroupStandsBeforeTheCameraOnItsOwnStream) {
    // Up is negative y here: the eye stands 800 above the pitch, and 500 lower is y = -300.
    const Vec4 eye{0, -800, 0, 1}, target{0, -800, 500, 1};   // match units, looking along +z
    camSetEye(&eye);
    camSetTarget(&target);
    const f32 focal = camGetFocal();
    camSetFocal(1031.25f);   // the fixed shots' lens
    // The group may pick its motions at random, but creating it must not draw from streams 0 and
    // 1, so their states are compared before and after.
    const u32 r0 = rndGetState(0), r1 = rndGetState(1);
    stsPropsCreateGroup();
    EXPECT_EQ(rndGetState(0), r0);
    EXPECT_EQ(rndGetState(1), r1);
    // kC sets each figure's sideways place in steps of 200, kD its depth in steps of 800 and its
    // drop in steps of 120. Figure 2 (c = -1, d = 0.5) gets y = -300 + 60 = -240 and z = 800 - 200
    // + 400 = 1000, so its instance stands at y -48, z 200.
    static const f32 kC[5] = {0.75f, -0.2f, -1, 0.5f, 0.9f}, kD[5] = {0, 0, 0.5f, 1, 1};
    for (int i = 0; i < 5; ++i) {
        const PropRecord* p = stsProp(15 + i);
        ASSERT_NE(p->instance, nullptr) << i;
        EXPECT_EQ(p->kind, 8);
        EXPECT_EQ(p->ordinal, i);
        EXPECT_EQ(p->instance->enabled, 1);
        // The motion is a random pick, so only membership of the four is checked.
        EXPECT_TRUE(p->motion == 1213 || p->motion == 1284 || p->motion == 1322 || p->motion == 1214) << p->motion;
        // base = eye + 800 d, 500 lower; along z the lateral axis is (0, 0, 200)
        const f32 mx = 0, my = -800 + 500 + kD[i] * 120, mz = 800 + kC[i] * 200 + kD[i] * 800;
        // Instances use a fifth of the match units with x mirrored; y and z keep their sign.
        EXPECT_NEAR(p->instance->position.x, -mx / 5, 0.01f) << i;
        EXPECT_NEAR(p->instance->position.y, my / 5, 0.01f) << i;
        EXPECT_NEAR(p->instance->position.z, mz / 5, 0.01f) << i;
        EXPECT_FLOAT_EQ(p->instance->euler.y, 0);
    }
    EXPECT_EQ(stsProp(0)->instance, nullptr);
    // a camera lower than 500 still stands them on the pitch
    const Vec4 low{0, -100, 0, 1}, lowTarget{0, -100, 500, 1};
    camSetEye(&low);
    camSetTarget(&lowTarget);
    stsPropsPlaceGroup();
    // From y = -100, 500 lower would be y = 400, at least 80 instance units under the pitch, so
    // the height must be held at 0.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(stsProp(15 + i)->instance->position.y, 0) << i;
    // a lens four times the fixed shots' sets them four times as far, and as wide
    camSetEye(&eye);
    camSetTarget(&target);
    camSetFocal(4 * 1031.25f);
    stsPropsPlaceGroup();
    for (int i = 0; i < 5; ++i) {
        // Depth and sideways spread scale together with the focal length: figure 0 goes from z =
        // 950 to 3800, which is 760 in instance units.
        const f32 mz = 4 * (800 + kC[i] * 200 + kD[i] * 800);
        EXPECT_NEAR(stsProp(15 + i)->instance->position.z, mz / 5, 0.01f) << i;
    }
    camSetFocal(focal);
}

TEST_F(Presentation, RowsStandInFrontAndBehindEachOnItsAnimation) {
    walkInSlot2();   // animation 0 only
    stsPropsCreateListB(kPropNoActor);
    stsPropsPlaceRows();
    for (int i = 0; i < 8; ++i) {
        const PropRecord* p = stsProp(i);
        const bool back = i >= 4;
        EXPECT_FLOAT_EQ(p->instance->position.x, 88.0f * f32(i % 4)) << i;
        EXPECT_FLOAT_EQ(p->instance->position.y, back ? 1900.0f : 2000.0f) << i;
        EXPECT_FLOAT_EQ(p->instance->position.z, back ? -150.0f : 0.0f) << i;
        // State 1 is expected of all eight, including those whose animation is missing; only the
        // enabled flag tells them apart.
        EXPECT_EQ(p->state, 1u);
        // the front row plays animation i mod 4, the back row the next one: only 0 is in the table
        EXPECT_EQ(p->instance->enabled, i == 0 || i == 7 ? 1 : 0) << i;
    }
}

TEST_F(Presentation, ListsGoAsTheyCameAndKeysNameFilesOfTheTable) {
    stsPropsCreateListB(kPropNoActor);
    // Kept to show that prop 7 still has the very same instance after the removal, not a new one.
    ModelInstance* last = stsProp(7)->instance;
    ASSERT_NE(last, nullptr);
    // The third entry stays zeroed, and although the count passed is 3, prop 2 must keep its
    // instance.
    PropListEntry two[3] = {};
    two[0].kind = two[1].kind = 9;
    stsPropsRemoveList(two, 3);
    EXPECT_EQ(stsProp(0)->instance, nullptr);
    EXPECT_EQ(stsProp(1)->instance, nullptr);
    EXPECT_NE(stsProp(2)->instance, nullptr);
    EXPECT_EQ(stsProp(7)->instance, last);
    static const u32 files[2] = {0x1D201, 0x1D202};
    stsPropSetFileTable(files, 2);
    // Keys count from 0, so key 1 names the second file, 0x1D202, and key 2 is the first one past
    // the end.
    stsTableLoadByKeyInto(1, 3);
    EXPECT_EQ(stsTable(3)->fileId, 0x1D202u);
    stsTableLoadByKeyInto(2, 4);   // past the table: nothing
    EXPECT_EQ(stsTable(4)->fileId, 0u);
    stsPropSetFileTable(nullptr, 0);
}

// Answers the same 16 RGBA colours for any argument; entries 2 to 15 are zero. The array is static
// so the returned pointer stays valid after the call.
const u8* testPalette(u32) {
    static const u8 p[16][4] = {{10, 20, 30, 255}, {255, 0, 0, 128}};
    return &p[0][0];
}

TEST_F(Presentation, PlacedAtAnActorWithItsHeadingAndColours) {
    walkInSlot2();
    stsPropSetPaletteSource(testPalette);
    // Actor 24 is read from extra model slot 1, so the position and facing set here are what
    // stsPropPlace must pick up.
    rtbExtraModelInit(1);
    ExtraModelSlot* s = rtbExtraModelSlot(1);
    s->pos[0] = 500, s->pos[1] = 0, s->pos[2] = 1000;
    s->facing = 0x4000;   // a quarter turn
    PropRecord* p = stsProp(2);
    ASSERT_EQ(stsPropCreate(p, 0, 9, 24, nullptr), 1);
    // stsPropCreate can return 1 and still leave the instance null when the table entry is empty,
    // so the pointer needs its own check.
    ASSERT_NE(p->instance, nullptr);
    u32 joints = 0;
    ASSERT_NE(stsInstJointColours(p->instance, &joints), nullptr);
    ASSERT_EQ(joints, 7u);
    // One palette index for each of the seven joints, where 0xff takes no palette colour and gives
    // 0.125 at full alpha. Joint 1 takes colour 1 (red, alpha 128) and joint 2 colour 0, found at
    // floats 4 to 7 and from 8 on, four floats a joint.
    const u8 map[7] = {0xff, 1, 0, 0, 0, 0, 0};
    const PropPlacement at{{10, 0, 0}, kPi / 2};
    stsPropPlace(p, 0, 24, map, &at, 1, 0, 0);
    EXPECT_EQ(p->instance->enabled, 1);
    EXPECT_EQ(p->state, 1u);
    // The placement's offset of 10 is already in instance units, while the actor's x of 500
    // becomes -100, giving -90.
    EXPECT_NEAR(p->instance->position.x, 10 - 100, 1e-4f);
    EXPECT_NEAR(p->instance->position.z, 200, 1e-4f);
    // The placement's quarter turn, the actor's 0x4000 and a further quarter add up to three
    // quarters of a turn, about 4.71.
    EXPECT_NEAR(p->instance->euler.y, std::fmod(kPi / 2 + kPi / 2 + kPi / 2, 2 * kPi), 1e-4f);
    const f32* c = stsInstJointColours(p->instance, nullptr);
    EXPECT_FLOAT_EQ(c[0], 0.125f);
    EXPECT_NEAR(c[3], 1, 1e-6f);
    EXPECT_FLOAT_EQ(c[4], 1);
    EXPECT_NEAR(c[7], 128 / 255.0f, 1e-6f);
    EXPECT_NEAR(c[8], 10 / 255.0f, 1e-6f);
    // the second call plays on and poses the skeleton there
    stsChanSetSpeed(p, 2);
    stsPropPlace(p, 0, 24, map, &at, 1, 0, 0);
    EXPECT_FLOAT_EQ(p->chan.time, 2);
    EXPECT_FLOAT_EQ(mdiSkeleton(p->instance, 0)->time, anmFramesToTime(2));
    // a prop whose model cannot show the animation is put out
    PropRecord* q = stsProp(3);
    ASSERT_EQ(stsPropCreate(q, 0, 9, 0, nullptr), 1);
    // Switched on by hand first, so that the 0 below can only come from stsPropPlace.
    q->instance->enabled = 1;
    stsPropPlace(q, 5, kPropNoActor, nullptr, nullptr, 1, 0, 0);
    EXPECT_EQ(q->instance->enabled, 0);
    rtbExtraModelClear(1);
}

// Lets a test choose the angle that every figure is told, whatever positions it asks about.
u16 gAngleAnswer = 0;
u16 angleAnswer(f32, f32, u32) { return gAngleAnswer; }

TEST_F(Presentation, FiguresTurnToTheirActorsAndShowTheirParts) {
    stsPropSetAngleSource(angleAnswer);
    stsPropsCreateListB(5);
    // A full turn is 0x10000, and the yaw is a quarter turn less the angle: 0x4000 gives 0, 0
    // gives pi/2 and 0x8000 gives -pi/2.
    for (const auto& [angle, yaw] : {std::pair<u16, f32>{0x4000, 0}, {0, kPi / 2}, {0x8000, -kPi / 2}}) {
        gAngleAnswer = angle;
        stsPropsFaceActors();
        for (int i = 0; i < 8; ++i) {
            const ModelInstance* m = stsProp(i)->instance;
            ASSERT_NE(m, nullptr);
            EXPECT_NEAR(m->euler.y, yaw, 1e-5f) << angle;
            EXPECT_FLOAT_EQ(m->euler.z, kPi);
        }
    }
    PropRecord* p = stsProp(0);
    EXPECT_EQ(stsInstPartVisible(p->instance, 0, 0), 1);
    stsInstSetPartVisible(p, 0, 0);
    EXPECT_EQ(stsInstPartVisible(p->instance, 0, 0), 0);
    EXPECT_EQ(stsInstPartVisible(p->instance, 0, 1), 0);    // no second part slot
    EXPECT_EQ(stsInstPartVisible(p->instance, 999, 0), 0);  // past the parts
    // list A: ten pennants as sub models of entries 0 and 1
    stsPropsCreateListA(1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(stsProp(i)->kind, 10) << i;
}

TEST_F(Presentation, CharactersTakeTheirKindValuesAndGoWithTheirTextures) {
    cndSetTemperature(12);
    CharacterRecord* a = chrCreate(23);
    CharacterRecord* b = chrCreate(24);
    const u8 src[2] = {0x34, 0x12};
    stsPropCharSetup(a, 4, src);
    // Set between the two setups: a must still read as cold afterwards, so the flag is fixed at
    // setup and does not follow the temperature.
    cndSetTemperature(22);
    stsPropCharSetup(b, 3, src);
    // The two source bytes are read low byte first, so 0x34, 0x12 makes model 0x1234.
    EXPECT_EQ(a->kind, 4u);
    EXPECT_EQ(a->kitModelId, 0x1234);
    ASSERT_NE(stsPropCharValues(a), nullptr);
    EXPECT_EQ(stsPropCharValues(a)->cold, 1);
    EXPECT_EQ(stsPropCharValues(b)->cold, 0);
    EXPECT_NE(stsPropCharValues(a)->height, stsPropCharValues(b)->height);
    stsPropCharRelease(a, 0xD210);
    stsPropCharRelease(b, 0);
    EXPECT_EQ(chrByIndex(23), nullptr);
    EXPECT_EQ(txmFind(0xD210), nullptr);   // the trophy's texture went with kind 4
}

TEST_F(Presentation, TheMascotWalksAndTurnsOnItsOwnMotionFile) {
    motSetKeyTable(motBuiltKeyTable());
    mchSetFrameRate(2);
    motSetFrameFactor(1);
    std::vector<u8> file = motw::mascotMotionFile();
    u8* b = copy(file);
    ASSERT_EQ(chrInstallMotions(kMascotMotion, b, u32(file.size())), 1);
    // The walk is recognised by the file id in resource slot 5, so the slot needs both the id and
    // the block's address before the mascot starts.
    chrResourceSlots()[5].fileId = kMotionWalkFile;
    chrResourceSlots()[5].data = mem::addrOf(b);
    ASSERT_EQ(motKeyIndex(chrGetLoadedFileId(5)), kMotionKeyWalk);
    ASSERT_EQ(motLength(kMascotMotion), s32(motw::kMascotMotionFrames));
    mascotrig::packCostume();
    ASSERT_EQ(stsMascotStart(0, 0, 0), 1);
    const ExtraModelSlot* s = rtbExtraModelSlot(0);
    const auto* c = mem::ptr<CharacterRecord>(s->character);
    // it waits for its body and head, then the step they arrived before builds it
    EXPECT_EQ(stsMascotBuilt(), 0);
    stsMascotStep();
    EXPECT_EQ(stsMascotBuilt(), 0);
    ASSERT_TRUE(mascotrig::bodyAndHeadArrive());
    stsMascotStep();
    ASSERT_EQ(stsMascotBuilt(), 1);
    EXPECT_EQ(c->kind, 4u);
    EXPECT_EQ(c->modelState, 2);
    EXPECT_EQ(c->kitModelId, kMascotKitModel);
    const ModelInstance* inst = c->instance.get();
    ASSERT_NE(mdiSkeleton(inst, 0), nullptr);
    u16 facing = 0;
    for (int f = 1; f <= 250; ++f) {
        stsMascotStep();
        // Each step inside the window adds 629: 90000 / 26 is cut to 3461, and 3461 x 182 / 1000 =
        // 629.9 is cut to 629. The sum is kept in 16 bits, so it wraps like the facing itself.
        const s32 frame = s32(s->frame);
        // the window 96-147 turns by trunc(90000 / 26) x 182 / 1000 a step
        const u16 want = frame >= 96 && frame < 148 && f < 240 ? u16(facing + 629) : facing;
        EXPECT_EQ(s->facing, want) << f;
        facing = s->facing;
        // The skeleton must show the same frame that moves the slot, or the feet would slide
        // against the path.
        EXPECT_FLOAT_EQ(mdiSkeleton(inst, 0)->time, anmFramesToTime(s->frame)) << f;
    }
    // The window holds 52 frames, and 52 x 629 = 32708, just short of the half turn at 32768.
    EXPECT_EQ(facing, u16(52 * 629));
    // it walked away from the spot and its figure stands where it walked
    EXPECT_GT(std::hypot(s->pos[0], s->pos[2]), 100.0f);
    EXPECT_FLOAT_EQ(inst->position.x, -s->pos[0] / 5);
    EXPECT_FLOAT_EQ(inst->position.z, s->pos[2] / 5);
    EXPECT_LT(s->frame, f32(motw::kMascotMotionFrames));   // the walk loops
    stsMascotStop();
    EXPECT_EQ(stsMascotActive(), 0);
    EXPECT_EQ(s->character, 0u);
    // The record may be gone by now, so c is only compared as an address and not read.
    for (const CharacterRecord* r = chrListHead(); r; r = r->next.get()) EXPECT_NE(r, c);
}

// The mascot in the sample stadium: the figure shows where it stands and moves on.
TEST(MascotPicture, TheFigureShowsAndWalksOn) {
    std::string why;
    ASSERT_TRUE(scnr::begin(&why)) << why;
    anmSetTimeBase(60);
    chrResetList();
    ASSERT_TRUE(scnr::start(scnw::sampleSceneFiles(), {}, &why)) << why;
    const std::vector<u8> table = scnw::sampleObjectTable();
    ASSERT_EQ(stsTableParseTexBlock(0, Presentation::copy(table), u32(table.size())), 1);
    motSetKeyTable(motBuiltKeyTable());
    mchSetFrameRate(2);
    const std::vector<u8> file = motw::mascotMotionFile();
    u8* b = Presentation::copy(file);
    ASSERT_EQ(chrInstallMotions(kMascotMotion, b, u32(file.size())), 1);
    chrResourceSlots()[5].fileId = kMotionWalkFile;
    chrResourceSlots()[5].data = mem::addrOf(b);
    const f32 eye[3] = {0, -250, -1500}, target[3] = {0, -200, 0};
    scnr::setCamera(eye, target);
    // Drawn before the mascot exists, as the background that the later pictures are compared with.
    scnr::frame();
    const texw::Picture empty = scnr::grab();
    mascotrig::packCostume();
    ASSERT_EQ(stsMascotStart(0, 0, 0), 1);
    ASSERT_TRUE(mascotrig::bodyAndHeadArrive());
    stsMascotStep();
    ASSERT_EQ(stsMascotBuilt(), 1);
    scnr::frame();
    const texw::Picture first = scnr::grab();
    int sx, sy;
    // The point 200 above the mascot's starting spot gives the centre of the square that is
    // compared.
    ASSERT_TRUE(scnr::project(0, -200, 0, &sx, &sy));
    // Counts the differing pixels in a square of up to 160 x 160 round that point, clipped to the
    // 480 x 272 screen.
    auto changed = [&](const texw::Picture& a, const texw::Picture& c) {
        int n = 0;
        for (int y = std::max(0, sy - 80); y < std::min(272, sy + 80); ++y)
            for (int x = std::max(0, sx - 80); x < std::min(480, sx + 80); ++x) n += a.at(x, y) != c.at(x, y);
        return n;
    };
    EXPECT_GT(changed(empty, first), 100);
    for (int i = 0; i < 20; ++i) {
        stsMascotStep();
        scnr::frame();
    }
    EXPECT_GT(changed(first, scnr::grab()), 100);
    // There is no fixture here, so the test puts back by hand what it set, the mascot first and
    // the scene last.
    stsMascotStop();
    mascotrig::clear();
    stsTablesResetForMatch();
    chrResetResourceSlots();
    motBank()->keyTable.set(nullptr);
    motSetFrameFactor(1);
    anmResetTimeBase();
    scnr::setCamera(nullptr, nullptr);
    scnr::stop();
    scnr::end();
}

struct AirFades : strig::Rig {};

TEST_F(AirFades, LandedStreamersFadeInSixtyFourFramesAndRibbonsInThirty) {
    ASSERT_TRUE(startCrowded());
    // 0x1800 is bits 11 and 12, the same numbers by which the two states are fetched below.
    stfxCreate(0x1800);
    void* st = stfxState(11);
    void* rt = stfxState(12);
    int piece = -1;
    std::vector<int> trail;   // one landed piece's alpha, frame by frame
    std::vector<int> ribbon;  // ribbon 0's alpha from the frame it first dims
    // Runs until both fades are recorded, or gives up after 1500 frames; the size checks below
    // then catch a short record.
    for (int f = 0; f < 1500 && (trail.size() < 70 || ribbon.size() < 32); ++f) {
        stfxStreamersUpdate(st);
        stfxRibbonsUpdate(rt);
        // Looks for a streamer on the ground (y of -1 or more) still at full alpha. Recording
        // starts on the next frame, so trail[0] is already one step down. The braces of the loop
        // body keep the else below paired with this test.
        if (piece < 0)
            for (int i = 0; i < 100 && piece < 0; ++i) {
                f32 y = 0;
                if (stfxStreamerAlpha(i, &y) == 255 && y >= -1) piece = i;
            }
        else if (trail.size() < 70)
            trail.push_back(stfxStreamerAlpha(piece, nullptr));
        const int a = stfxRibbonAlpha(0);
        // Starts at the first alpha below 255 and then records every frame, including -1 for a
        // ribbon that is out.
        if (!ribbon.empty() || (a >= 0 && a < 255)) ribbon.push_back(a);
    }
    ASSERT_GE(trail.size(), 64u);
    // 255 down by 4 a frame: 251 after the first fading frame, 3 after the 63rd, then 0
    EXPECT_EQ(trail[0], 251);
    // 63 steps of 4 take 252 from 255 and leave 3; the next step would pass below zero and must
    // stop at 0.
    EXPECT_EQ(trail[62], 3);
    EXPECT_EQ(trail[63], 0);
    ASSERT_GE(ribbon.size(), 30u);
    // These values fit thirtieths of 255 cut to whole numbers: 28/30 gives 238, and 1/30 gives
    // 8.5, read as 8.
    EXPECT_EQ(ribbon[0], 238);
    EXPECT_EQ(ribbon[27], 8);
    // then thrown again: alive at full alpha, or out for a frame
    EXPECT_TRUE(ribbon[28] == -1 || ribbon[28] == 255) << ribbon[28];
}

}  // namespace
