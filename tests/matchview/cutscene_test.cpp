// The cut-scene director in the match camera's world (30 frames a second,
// frame factor 2): the interpreter, the opcodes, the compiled-in scripts on a
// scripted random stream, priorities and the shot geometry.
#include "camera_fixture.h"

#include "matchview/cutscene.h"
#include "matchview/cutscene_block.h"
#include "matchview/frame_rate.h"
#include "overlays/game/game.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Cutscene : public CameraFixture {
public:
    std::vector<u8> block;

    void SetUp() override {
        CameraFixture::SetUp();
        mcmLoadPresets();
        ASSERT_TRUE(evsInstallBuiltinScripts());
        for (u32 id = 0; id < 23; ++id) place(id, -20000.0f + 100.0f * f32(id), -20000.0f)->facing = 0;
        evsReset();
    }
    void TearDown() override {
        evsInstallBuiltinScripts();
        gmoGoalSceneReset();
        CameraFixture::TearDown();
    }
    // Installs a test block from its source.
    void install(const char* src) {
        std::string err;
        ASSERT_TRUE(evsAssemble(src, &block, &err)) << err;
        ASSERT_TRUE(evsInstallBlock(block.data(), u32(block.size())));
    }
    static const EventScript* S(const char* name) { return evsScriptByName(name); }
    static void answers(std::vector<u32> v) { gmoRandomScript(v.data(), u32(v.size())); }
    static u32 answersUsed() { return gmoEngine("test")->scriptPos; }
    static EvsState& G() { return *evsState(); }
};

// ---- interpreter

TEST_F(Cutscene, AJumpContinuesTheLevelAndTheTargetsEndEndsTheRunWithoutAShot) {
    install("script A\n    Jump @B\n    SetFlags 0x400\nend\nscript B\n    SetFlags 0x800\nend\n");
    evsRunOnce(S("A"));
    EXPECT_EQ(G().runFlags & 0xc00, 0x800u);
    EXPECT_EQ(G().runFlags & 8, 0u);
    EXPECT_EQ(G().shotCount, 0u);
    EXPECT_EQ(G().depth, -1);
}

TEST_F(Cutscene, ATakenGotoIfFalseLeavesTheFlagFalseUntilABranchIsNotTaken) {
    install(R"(script A
    IfVariant 99
    GotoIfFalse 1
    Label 1
    IfVariant 2
    JumpIfTrue @Shot
    SetFlags 0x400
    IfVariant 2
    JumpIfTrue @Shot
end
script Shot
    ShotFramed
end
)");
    evsRunOnce(S("A"));
    // the first JumpIfTrue saw the flag left 0 and reset it; the second one jumps
    EXPECT_TRUE(G().runFlags & 0x400);
    EXPECT_TRUE(G().runFlags & 8);
    EXPECT_EQ(G().shotCount, 1u);
}

TEST_F(Cutscene, AGotoToAMissingLabelEndsTheScriptAndACallReturnsToTheCaller) {
    install(R"(script A
    Call @B
    SetFlags 0x1000
end
script B
    Goto 7
    SetFlags 0x400
    Label 8
    SetFlags 0x800
end
)");
    evsRunOnce(S("A"));
    EXPECT_EQ(G().runFlags & 0x1c00, 0x1000u);
}

TEST_F(Cutscene, AFrameRunsRootAtMostTwelveTimesAndStopsTwoSecondsBeforeTheEnd) {
    install("script Idle\n    IfRandomPercent 50\nend\n");
    gmoCornerSceneStart(3);   // a scene that wants a shot
    evsReset();
    evsSetScript(S("Idle"));
    evsSetSceneTime(3.0f);
    answers(std::vector<u32>(64, 0));
    evsFrame();
    EXPECT_EQ(answersUsed(), 12u);
    EXPECT_EQ(evsCutDue(), 1);
    // a frame is 1/30 s: after 29 more frames 1.0 s is gone and 2.0 s are left
    for (int i = 0; i < 29; ++i) evsFrame();
    const u32 used = answersUsed();
    EXPECT_EQ(used, 64u);   // the runs went on until the answers ran out
    answers(std::vector<u32>(64, 0));
    evsFrame();
    EXPECT_EQ(answersUsed(), 0u);
    EXPECT_EQ(evsCutDue(), 0);
}

TEST_F(Cutscene, ARunawayScriptIsCutOffAndAShotOfTheSameSubjectKeepsItsHistoryPlace) {
    install(R"(script Loop
    Label 1
    SetFlags 0x400
    Goto 1
end
script Twice
    SetSubject 7
    ShotHold
end
)");
    evsRunOnce(S("Loop"));   // a goto searches forward: Label 1 is never found again
    EXPECT_EQ(G().depth, -1);
    evsRunOnce(S("Twice"));
    evsRunOnce(S("Twice"));
    EXPECT_EQ(G().subjectHistory[0], 7);
    EXPECT_EQ(G().subjectHistory[1], 255);
    EXPECT_EQ(G().history[0].subject, 7);
    EXPECT_EQ(G().history[1].subject, 7);
    EXPECT_EQ(G().shotCount, 0u);   // a held shot is not counted
    EXPECT_EQ(G().usedMask, 1u << 7);
}

// ---- opcodes

TEST_F(Cutscene, SetTimeRandomIsCappedByTheLongestShot) {
    install("script T\n    SetTimeRandom 20.000, 30.000\nend\n");
    evsSetMaxShotTime(10.0f);
    answers({999});
    evsRunOnce(S("T"));
    EXPECT_EQ(G().shotTime, 10.0f);
}

TEST_F(Cutscene, ShotAnimatedCountsEveryShotButARefusedKindOneIsNotTaken) {
    install("script None\n    ShotAnimated\nend\nscript One\n    SetKindFlags1\n    ShotAnimated\nend\n");
    evsRunOnce(S("None"));
    EXPECT_TRUE(G().runFlags & 8);
    EXPECT_EQ(G().shotCount, 1u);
    // no camera-animation library is loaded, so the kind-1 shot is refused
    evsRunOnce(S("One"));
    EXPECT_FALSE(G().runFlags & 8);
    EXPECT_EQ(G().shotCount, 2u);
}

TEST_F(Cutscene, LerpMultipliesInIntegersAndPicksOfRankOneDrawAmongTies) {
    install("script V\n    AddValueRandom 0, 3000000\n    PickSubject 1\nend\n");
    for (u32 id : {4u, 9u, 12u}) evsSetPriority(id, 50);
    evsSetPriority(1, 40);
    answers({999, 2});
    evsRunOnce(S("V"));
    // (3000000 - 0) x 999 wraps in 32 bits: 2997000000 as a signed product
    EXPECT_EQ(G().shotValue, u32(s64(f32(s32(2997000000u)) / 1000.0f)));
    EXPECT_EQ(G().shot.subject, 12);
}

TEST_F(Cutscene, TheConditionTestsOfSubjectAndPriority) {
    evsSetBasePriority(5, 60);
    evsSetPriority(5, 40);
    evsSetBasePriority(6, 90);
    evsSetPriority(30, 1);   // ids past the table are ignored
    struct Case {
        const char* src;
        bool pass;
    } cases[] = {
        {"IfBaseRankAtMost 1", false},  // 6 is first
        {"IfBaseRankAtMost 2", true},
        {"IfPriorityGainAtLeast 1", false},
        {"IfPriorityGainAtLeast -20", true},
        {"IfBasePriorityAtLeast 60", true},
        {"IfPriorityAtLeast 41", false},
        {"IfSubjectValid", true},
        {"IfDefaultTargetValid", false},
    };
    for (const Case& c : cases) {
        install(("script C\n    SetSubject 5\n    " + std::string(c.src) + "\n    GotoIfFalse 1\n    SetFlags 0x400\n    Label 1\nend\n").c_str());
        evsRunOnce(S("C"));
        EXPECT_EQ((G().runFlags & 0x400) != 0, c.pass) << c.src;
    }
    // ids 29 and up have no priorities
    install("script D\n    SetSubject 29\n    IfBasePriorityAtLeast 0\n    IfPriorityGainAtLeast 0\n    GotoIfFalse 1\n    SetFlags 0x400\n    Label 1\nend\n");
    evsRunOnce(S("D"));
    EXPECT_TRUE(G().runFlags & 0x400);
}

// ---- priorities

TEST_F(Cutscene, PrioritiesSortAsSignedBytesStablyAndRuleListsWrap) {
    u8 pri[kSubjectCount] = {}, order[kSubjectCount];
    pri[3] = 200;   // -56
    pri[7] = 10;
    pri[2] = 10;
    evsSortByPriority(order, pri, kSubjectCount);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 7);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(order[kSubjectCount - 1], 3);
    u8 base[kSubjectCount];
    std::memset(base, 250, sizeof base);
    const u8 rules[] = {7, 20, 9, 50, 7, 20, 0, 0};
    evsApplyPriorityRules(base, rules);
    EXPECT_EQ(base[0], 34);
    EXPECT_EQ(base[28], 34);
    const u8 none[] = {0, 0};
    evsApplyPriorityRules(base, none);
    EXPECT_EQ(base[5], 34);
    // team 0 plays actors 1-11 here
    std::memset(base, 0, sizeof base);
    const u8 team[] = {1, 30, 0, 0};
    evsApplyPriorityRules(base, team);
    EXPECT_EQ(base[0], 0);
    EXPECT_EQ(base[1], mchActor(1)->team == 0 ? 30 : 0);
    u8 subject = 99;
    EXPECT_EQ(evsPickByPriority(&subject, 4, 0, pri, order, kSubjectCount), 0u);
    EXPECT_EQ(subject, 99);
}

// ---- the compiled-in scripts

TEST_F(Cutscene, FromAHighPositionTheLongShotTakesTheTwoFloorGroupLeaf) {
    evsSetDefaultIds(5, kEvsNone);   // the run's position is 0, a high one
    answers({0, 0, 0, 0, 0, 0});
    evsRunOnce(S("ComnSZ_Long"));
    EXPECT_STREQ(evsLastShotScript(), "ComnZAE_2FLongGroup");
    EXPECT_EQ(G().history[0].subject, 5);
    EXPECT_EQ(G().groupWeight, 0.5f);
}

// Every leaf, run by itself on a stream of zeros: the low ends of its ranges
// and its director rules as the leaf table gives them.
TEST_F(Cutscene, EveryLeafHandsOverItsShotAndItsRules) {
    struct Rule {
        u32 cond;
        u8 op;
        f32 arg;
    };
    struct Leaf {
        const char* name;
        f32 distance;   // -1: not set by the leaf
        f32 time, tracking, weightA, weightB, group, offsetB, offsetC;
        std::vector<Rule> rules;
        f32 distanceTop;   // -1: not a range of the leaf's own
        f32 timeTop;
        // The zoom move on the stream of zeros (at the top every chance fails).
        // Kind 1 moves to 800 for 800 < d <= 1000, to 1000 up to 2000; a
        // leaf's 0.001 x 1000000 is 1000.00006 in single precision, and its
        // 0.001 x 2000000 lies above 2000, so the full-length leaves' chance
        // moves nothing.
        u32 moveKind;
        s32 moveDistance;  // -1: a fifth further than the shot (kind 2 of the zero stream)
    };
    const Rule far19{0x100000, 19, 2.0f}, far20{0x100000, 20, 2.0f}, slow{0x200200, 4, 0.3f}, stop{0x400200, 4, 0.0f},
        r21{0x200010, 21, 1.0f}, r22a{0x200004, 22, 1.0f}, r22b{0x200004, 22, 2.0f}, r6{0x80, 6, -0.4f};
    const std::vector<Leaf> leaves = {
        {"ComnZAE_NearTrgOne", -1, 3, 0.6f, 0.8f, 0.5f, 0, 0.3f, -0.4f, {far19, slow, stop, r21, r22a}, -1, 7, 2, 0},
        {"ComnZAE_NearTrgGroup", -1, 3, 0.6f, 0.8f, 0.5f, 0.5f, 0.3f, -0.4f, {far20, slow, stop, r21, r22a}, -1, 7, 2, 0},
        {"ComnZAE_1FHeadUpOne", 400, 3, 0.6f, 0.95f, 0.5f, 0, 0.3f, 0, {slow, stop, r22a}, 400, 4, 0, 0},
        {"ComnZAE_2FHeadUpOne", 400, 2, 0.6f, 0.95f, 0.5f, 0, 0.3f, 0, {slow, stop, r22a}, 860, 4, 0, 0},
        {"ComnZAE_1FBustUpOne", 700, 3, 0.6f, 0.95f, 0.5f, 0, 0.3f, 0, {slow, stop, r21, r22b}, 700, 7, 0, 0},
        {"ComnZAE_1FBustUpGroup", 700, 3, 0.6f, 0.95f, 0.5f, 0.5f, 0.3f, 0, {slow, stop, r21, r22b}, 700, 7, 0, 0},
        {"ComnZAE_2FBustUpOne", 700, 2, 0.6f, 0.95f, 0.5f, 0, 0.3f, 0, {slow, stop, r21, r22b}, 700, 4, 0, 0},
        {"ComnZAE_2FBustUpGroup", 700, 2, 0.6f, 0.95f, 0.5f, 0.5f, 0.3f, 0, {slow, stop, r21, r22b}, 700, 4, 0, 0},
        {"ComnZAE_1FWaistUpOne", 1000, 3, 0.6f, 0.95f, 0.5f, 0, 0.3f, -0.19f, {slow, stop, r21, r22b}, 1000, 7, 1, 1000},
        {"ComnZAE_1FWaistUpGroup", 1000, 3, 0.6f, 0.95f, 0.5f, 0.5f, 0.3f, -0.19f, {slow, stop, r21, r22b}, 1000, 7, 1, 1000},
        {"ComnZAE_2FWaistUpOne", 1000, 2, 0.6f, 0.95f, 0.5f, 0, 0.3f, -0.3f, {slow, stop, r21, r22b}, 1000, 4, 0, 0},
        {"ComnZAE_2FWaistUpGroup", 1000, 2, 0.6f, 0.95f, 0.5f, 0.5f, 0.3f, -0.3f, {slow, stop, r21, r22b}, 1000, 7, 0, 0},
        {"ComnZAE_1FFullUpOne", 2000, 3, 0.6f, 0.8f, 0.5f, 0, 0.3f, -1.14f, {far19, slow, stop, r21, r22b, r6}, 2300, 7, 0, 0},
        {"ComnZAE_1FFullUpGroup", 2000, 3, 0.6f, 0.8f, 0.5f, 0.5f, 0.3f, -1.14f, {far20, slow, stop, r21, r22a, r6}, 2300, 7, 0, 0},
        {"ComnZAE_2FFullUpOne", 2000, 2, 0.6f, 0.8f, 0.5f, 0, 0.3f, 0, {far19, slow, stop, r21, r22b}, 2300, 4, 0, 0},
        {"ComnZAE_2FFullUpGroup", 2000, 2, 0.6f, 0.8f, 0.5f, 0.5f, 0.3f, 0, {far20, slow, stop, r21, r22b}, 2300, 4, 0, 0},
        {"ComnZAE_1FLongOne", -2, 2, 0.6f, 0.8f, 0.4f, 0, 0, -0.7f, {far19, r21, r22a}, -1, 5, 1, -1},
        {"ComnZAE_1FLongGroup", -2, 2, 0.6f, 0.8f, 0.4f, 0.5f, 0, -0.7f, {far20, r21, r22a}, -1, 5, 1, -1},
        {"ComnZAE_2FLongOne", -2, 2, 0.6f, 0.8f, 0.4f, 0, 0, 0, {r21, r22a}, -1, 5, 1, -1},
        {"ComnZAE_2FLongGroup", -2, 2, 0.6f, 0.8f, 0.4f, 0.5f, 0, 0, {r21, r22a}, -1, 5, 1, -1},
        {"ComnZAE_1FSpLongOne", 18000, 4, 1.0f, 0.4f, 0.3f, 0, 0, -0.4f, {r22a}, -1, 5, 0, 0},
        {"ComnZAE_1FSpLongGroup", 18000, 4, 1.0f, 0.4f, 0.3f, 0, 0, -0.4f, {r22a}, -1, 5, 0, 0},
        {"ComnZAE_2FSpLongOne", 18000, 10, 1.0f, 0.4f, 0.3f, 0, 0, 0.5f, {r22a}, -1, 12, 0, 0},
        {"ComnZAE_2FSpLongGroup", 18000, 10, 1.0f, 0.4f, 0.3f, 0, 0, 0.5f, {r22a}, -1, 12, 0, 0},
        {"ComnZAE_SubTrgIn", -3, 3, 0.6f, 0.95f, 0.5f, 0, 0.3f, -0.4f, {slow, stop, r21, r22a}, -1, 5, 0, 0},
        {"ComnZAE_PairTrgIn", -3, 5, 0.6f, 0.95f, 0.3f, 0.5f, 0.3f, -0.4f, {slow, stop, r22a}, -1, 6, 0, 0},
        {"ComnCZAE_CaniCorner", -1, 3, 0.4f, 0.95f, 0.5f, 0, 0.3f, -0.4f, {slow, stop, r21, r22a}, -1, 7, 0, 0},
        {"ComnCZAE_OverAudience", -1, 0.8f, 0.8f, 0.95f, 0.5f, 0, 0, 0, {}, -1, 1, 0, 0},
    };
    u32 seen = 0;
    for (const Leaf& l : leaves) {
        SCOPED_TRACE(l.name);
        const EventScript* s = S(l.name);
        ASSERT_NE(s, nullptr);
        evsReset();
        evsSetDefaultIds(5, kEvsNone);
        answers(std::vector<u32>(64, 0));
        evsRunOnce(s);
        const EvsState& g = G();
        // without a camera-animation library the corner's animated shot is refused
        EXPECT_EQ((g.runFlags & 8) != 0, std::strcmp(l.name, "ComnCZAE_CaniCorner") != 0);
        EXPECT_EQ(g.shotValue, 1000u);
        if (l.distance > 0) {
            EXPECT_NEAR(g.shot.distance, l.distance, 0.01f);
        } else if (l.distance == -1) {
            EXPECT_EQ(g.shot.distance, 0.0f);
        } else if (l.distance == -3) {
            EXPECT_EQ(g.shot.distance, 30000.0f);   // no target: the framing's need
        }
        EXPECT_NEAR(g.shotTime, l.time, 1e-4f);
        EXPECT_NEAR(g.trackingGain, l.tracking, 1e-4f);
        EXPECT_NEAR(g.framingWeightA, l.weightA, 1e-4f);
        EXPECT_NEAR(g.framingWeightB, l.weightB, 1e-4f);
        EXPECT_EQ(g.framingMode, 1);
        EXPECT_NEAR(g.groupWeight, l.group, 1e-4f);
        EXPECT_EQ(g.offsetA, 0.0f);
        EXPECT_NEAR(g.offsetB, l.offsetB, 1e-4f);
        EXPECT_NEAR(g.offsetC, l.offsetC, 1e-4f);
        EXPECT_EQ(g.moveKind, l.moveKind);
        EXPECT_EQ(g.moveDistance, l.moveDistance == -1 ? s32(6.0f * g.shot.distance / 5.0f) : l.moveDistance);
        const u8* last = g.rules.groups[g.rules.lastGroup];
        ASSERT_EQ(u32(last[0] + last[1]), u32(l.rules.size())) << "conditions";
        ASSERT_EQ(u32(last[2] + last[3]), u32(l.rules.size())) << "actions";
        for (u32 k = 0; k < l.rules.size(); ++k) {
            EXPECT_EQ(g.rules.conditions[k], l.rules[k].cond) << k;
            EXPECT_EQ(g.rules.ops[k], l.rules[k].op) << k;
            EXPECT_NEAR(g.rules.args[k], l.rules[k].arg, 1e-4f) << k;
        }
        ++seen;

        // At the top of every range (draws of 999 out of 1000): the shot's
        // distance and time near their high ends, and no chance taken.
        evsReset();
        evsSetDefaultIds(5, kEvsNone);
        answers(std::vector<u32>(64, 999));
        evsRunOnce(s);
        const f32 top = 0.999f;
        if (l.distanceTop > 0) {
            EXPECT_NEAR(g.shot.distance, l.distance + (l.distanceTop - l.distance) * top, 0.01f);
        }
        // a reset director holds a shot 10 s at most
        EXPECT_NEAR(g.shotTime, std::min(l.time + (l.timeTop - l.time) * top, 10.0f), 1e-3f);
        const bool kind2 = l.moveDistance == -1, byDefault = l.moveKind == 2;
        EXPECT_EQ(g.moveKind, kind2 ? 1u : byDefault ? 2u : 0u);
        EXPECT_EQ(g.moveDistance, kind2 ? s32(4.0f * g.shot.distance / 5.0f) : 0);
    }
    EXPECT_EQ(seen, 28u);
}

// ---- geometry

TEST_F(Cutscene, TheCachesKeepWhatAnUnchangedSubjectOrPositionAllows) {
    EvsShotSelection s{};
    evsShotReset(&s);
    evsShotSetId(&s, 0, 5);
    evsShotSetId(&s, 1, kEvsNone);
    evsShotSetPosition(&s, 8);
    evsUpdateSituation(&s);
    evsUpdateFraming(&s);
    EXPECT_EQ(s.flags, 3);
    evsShotSetId(&s, 0, 5);
    EXPECT_EQ(s.flags, 3);
    evsShotSetId(&s, 0, 6);
    EXPECT_EQ(s.flags, 2);
    evsShotSetPosition(&s, 200);   // past the table is none
    EXPECT_EQ(s.position, kEvsNoPosition);
    EXPECT_EQ(s.flags, 0);
    // no target: only a framing need of 30000 or more passes
    evsShotSetPosition(&s, 8);
    EXPECT_EQ(evsTestFraming(0x1000, &s, 29999.0f), 0);
    EXPECT_EQ(evsTestFraming(0x1000, &s, 30000.0f), 1);
}

TEST_F(Cutscene, DistanceKindTwoAvoidsTheCurrentDistanceAndKindFourWritesBack) {
    EvsShotSelection s{};
    evsShotReset(&s);
    evsShotSetId(&s, 0, 5);
    evsShotSetPosition(&s, 8);
    s.cameraDistance = 700.0f;
    answers({1});
    EXPECT_EQ(evsChooseDistance(2, &s), 800.0f);
    answers({4});
    EXPECT_EQ(evsChooseDistance(2, &s), 2000.0f);
    place(5, 0.0f, 9000.0f);   // 216 from position 8
    evsShotSetId(&s, 0, 6);
    evsShotSetId(&s, 0, 5);
    s.flags = 0;
    answers({0});
    EXPECT_NEAR(evsChooseDistance(4, &s), 700.0f + 3300.0f * 0.4f, 0.01f);
    EXPECT_EQ(evsChooseDistance(7, &s), 4000.0f);
}

TEST_F(Cutscene, TheOrderingsSortStablyAndDirectionDoesNotWrap) {
    place(5, 0.0f, 0.0f);
    u32 list[kFixedCount];
    evsOrderByDistance(5, list);
    for (u32 i = 1; i < kFixedCount; ++i) {
        const s32 a = evsPositionDistance(5, list[i - 1]), b = evsPositionDistance(5, list[i]);
        EXPECT_LE(u16(a), u16(b));
        if (a == b) {
            EXPECT_LT(list[i - 1], list[i]);
        }
    }
    // position 20 lies at about 0xf27d from the centre, 0xe83 from 0x0100 round the
    // circle, but the plain difference puts it among the farthest
    evsOrderByDirection(5, 0x0100, list);
    u32 at20 = 0;
    while (list[at20] != 20) ++at20;
    EXPECT_GT(at20, 35u);
    EXPECT_EQ(evsAngleForKind(6, 5, 29), 0xc000);
    EXPECT_EQ(evsAngleForKind(9, 5, 29), 0);
}

TEST_F(Cutscene, FrameConversionsRoundHalvesUpAndTruncatePerFrameAmounts) {
    motSetFrameFactor(2.0f);
    EXPECT_EQ(evsFramesFor60Hz(1), 1);
    EXPECT_EQ(evsFramesFor60Hz(2), 1);
    EXPECT_EQ(evsFramesFor60Hz(3), 2);
    motSetFrameFactor(1.2f);
    EXPECT_EQ(evsPerFrameFor60Hz(3), 3);
    EXPECT_EQ(evsPerFrameFor60Hz(10), 12);
    motSetFrameFactor(1.0f);
    for (s32 n : {0, 7, 33}) EXPECT_EQ(evsFramesFor60Hz(n), n);
    motSetFrameFactor(2.0f);
}

TEST_F(Cutscene, TheKindEntriesAndTheActorLookup) {
    u8 e[15], d[15];
    std::memset(e, 0xaa, sizeof e);
    evsSetEntryKind(e, 1);
    EXPECT_EQ(e[2], 0);
    EXPECT_EQ(e[4], 1);
    EXPECT_EQ(e[5], 1);
    EXPECT_EQ(e[3], 0xaa);
    e[5] = 2;
    evsCopyEntryWithKind(d, e);
    EXPECT_EQ(d[4], 0);
    EXPECT_EQ(d[0], 0xaa);
    MatchActor* out = mchActor(0);
    evsActorBySlot(7, 0, &out);
    EXPECT_EQ(out, nullptr);
    const MatchActor* a = mchActor(4);
    evsActorBySlot(a->team, a->slot, &out);
    EXPECT_NE(out, nullptr);
}

}  // namespace
