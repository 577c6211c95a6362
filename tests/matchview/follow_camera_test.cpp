// The follow camera: paths, the planner, shots, framing, lens, shake and the
// director, in the match camera's world (30 frames a second, frame factor 2).
#include "camera_fixture.h"

#include "console/memory.h"
#include "matchview/follow_camera.h"
#include "runtime/reloc_block.h"
#include "runtime/settings.h"

#include "anim_writer.h"
#include "camlib_writer.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Puts the players and the ball in opposite far corners, so that only what a test places near the
// pitch centre can affect its framing. Fixed callbacks and the freeze are set through free
// functions and not held by the fixture, so the teardown takes them back before another test runs.
class Follow : public CameraFixture {
public:
    void SetUp() override {
        CameraFixture::SetUp();
        mcmLoadPresets();
        // everyone far off, standing
        for (u32 id = 0; id < 23; ++id) {
            // The 23 actors stand 100 apart in one row, from x -20000 to -17800, so no two share a
            // point.
            MatchActor* a = place(id, -20000.0f + 100.0f * f32(id), -20000.0f);
            a->facing = 0;
            a->runDir = 0;
        }
        setBall(20000.0f, -28.0f, 20000.0f);
    }
    void TearDown() override {
        for (u32 p = 0; p < kFixedCount; ++p) mcmSetFixedCallback(p, nullptr);
        mcmSetFreeze(0);
        CameraFixture::TearDown();
    }
};

// One 20-byte shot key: eye, target (16-bit), focal, parameter.
void key(std::vector<u8>& b, s16 ex, s16 ey, s16 ez, s16 tx, s16 ty, s16 tz, f32 focal, f32 param) {
    // Coordinates go in low byte first: -500 is 0xFE0C and becomes 0C FE. Six of them take 12
    // bytes, and the two floats that follow bring the key to 20.
    for (s16 v : {ex, ey, ez, tx, ty, tz}) b.push_back(u8(v)), b.push_back(u8(u16(v) >> 8));
    u8 f[4];
    std::memcpy(f, &focal, 4);
    b.insert(b.end(), f, f + 4);
    std::memcpy(f, &param, 4);
    b.insert(b.end(), f, f + 4);
}

f32 dist(const V4& a, const V4& b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// ---- paths and planner

TEST(CameraPath, ThreeAndFourPointPathsPassThroughTheirKeysAndExtrapolate) {
    const V4 three[3] = {{0, 0, 0, 1}, {10, 20, 0, 1}, {20, 0, 0, 1}};
    f32 o[3];
    for (int k = 0; k < 3; ++k) {
        // The path parameter counts keys, so a whole number k must land on key k.
        mcmPathEval3(three, 3, o, f32(k));
        EXPECT_NEAR(o[0], three[k].x, 1e-4f);
        EXPECT_NEAR(o[1], three[k].y, 1e-4f);
    }
    // first segment is the quadratic through 0, 1, 2: y = 20 t (2 - t) ... at t = -0.5
    mcmPathEval3(three, 3, o, -0.5f);
    // The parameter is not clamped before the first key: x runs on at 10 per key to -5, and y is
    // 20 x -0.5 x 2.5 = -25.
    EXPECT_NEAR(o[0], -5.0f, 1e-4f);
    EXPECT_NEAR(o[1], -25.0f, 1e-4f);
    // four points: [1, 2) is the Catmull-Rom segment on points 0-3
    const V4 four[4] = {{0, 0, 0, 1}, {1, 3, 0, 1}, {2, 3, 0, 1}, {3, 0, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        mcmPathEval3(four, 4, o, f32(k));
        EXPECT_NEAR(o[1], four[k].y, 1e-4f) << k;
    }
    f32 c[4];
    // The coefficients come highest power first, so the check below sums them by Horner's rule.
    // Parameter 1.5 is 0.5 into the segment from key 1 to key 2, where heights 0, 3, 3, 0 give (9
    // x 3 + 9 x 3) / 16 = 3.375.
    mcmSplineSegment(c, 0, 0, 3, 3, 0);
    mcmPathEval3(four, 4, o, 1.5f);
    EXPECT_NEAR(o[1], ((c[0] * 0.5f + c[1]) * 0.5f + c[2]) * 0.5f + c[3], 1e-4f);
    // collinear, evenly spaced: a straight line at constant speed
    const f32 pairs[3][2] = {{0, 100}, {5, 200}, {10, 300}};
    f32 p[2];
    // A quarter of the way from the second key to the third: 5 + 0.25 x 5 = 6.25 and 200 + 0.25 x
    // 100 = 225.
    mcmPathEval2(pairs, 3, p, 1.25f);
    EXPECT_NEAR(p[0], 6.25f, 1e-4f);
    EXPECT_NEAR(p[1], 225.0f, 1e-3f);
}

TEST(CameraPath, ArcLengthOfAStraightSegmentIsFiveForAnyN) {
    // Two cubics of four coefficients each, x = 3t and y = 4t. The speed is sqrt(9 + 16) = 5 all
    // along, so the number of steps cannot change the sum.
    const f32 line[8] = {0, 0, 3, 0, 0, 0, 4, 0};
    for (f32 n : {1.0f, 3.0f, 8.0f}) EXPECT_NEAR(mcmSplineArcLength(line, n), 5.0f, 1e-5f) << n;
}

TEST(MovePlanner, SolvesTheTwoRampsAndStretchesPastTheLimits) {
    f32 P, Q, T = 1.0f;
    // From rest to rest over a distance of 1 in 1 second: the speed rises to its peak P at time Q
    // and falls again. The triangle's area, P x T / 2, must be the distance, which makes P 2.
    mcmPlanSolve(&P, &Q, &T, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(Q, 0.3f, 1e-6f);
    EXPECT_NEAR(P, 2.0f, 1e-6f);
    EXPECT_FLOAT_EQ(T, 1.0f);
    T = 0.001f;
    mcmPlanSolve(&P, &Q, &T, 0.0f, 0.0f, 1.0f);
    // A millisecond move would need a peak of 2000 reached in 0.0003 s, about 6.67 million per
    // second squared. That is some 1111 times the limit of 6000, and T and Q are both stretched by
    // this ratio, T to about 1.11 s.
    const f32 ratio = (2.0f / 0.001f) / (0.3f * 0.001f) / 6000.0f;
    EXPECT_NEAR(T, 0.001f * ratio, 0.001f * ratio * 1e-3f);
    EXPECT_NEAR(Q, 0.0003f * ratio, 0.0003f * ratio * 1e-3f);
    // a move shorter than the frame ends in it
    f32 step, v = 3.0f;
    // Only 0.01 s is left against a frame of 1/30 s, so v must leave with the end speed 2 and T
    // with exactly 0; a remainder would start another step.
    T = 0.01f;
    mcmPlanStep(&step, &v, &T, 3.0f, 2.0f, 7.0f, 1.0f / 30.0f);
    EXPECT_EQ(step, 9.0f);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(T, 0.0f);
}

TEST(SmoothingFilters, WindowSizesAndAConstantValue) {
    // The history starts zeroed and the result is checked on each call, so empty slots must not be
    // averaged in while the window is still filling.
    OscCentreFilter o{};
    for (int i = 0; i < 40; ++i) {
        f32 v = -250.0f;
        EXPECT_FLOAT_EQ(mcmOscCentreFilter(&v, &o, 0.6f, 35.0f), -250.0f);
    }
    WindowFilter w{};
    f32 out = 0.0f;
    for (int i = 0; i < 30; ++i) {
        // The filter works in place through the pointer, so the raw value has to be put back
        // before each call.
        out = 4.0f;
        mcmWindowFilter(&out, &w, 0.5f);
    }
    EXPECT_FLOAT_EQ(out, 4.0f);
}

// ---- shots

TEST_F(Follow, FreezeHoldsAfterTheFirstFrameAndTheEndAnswersOnce) {
    std::vector<u8> k;
    key(k, 100, -500, 3000, 0, -100, 0, 900.0f, 0.0f);
    mcmStartShot(0, 0, k.data(), 0, 5);   // 5 frames at 60 Hz
    mcmSetFreeze(1);
    EXPECT_EQ(mcmFollowUpdate(), 0);       // the first frame runs
    EXPECT_FLOAT_EQ(eye().x, 100.0f);
    // A marker no shot key contains: if the held update wrote the eye, the 7 would be gone.
    camSetEyeXyz(7.0f, -8.0f, 9.0f);
    EXPECT_EQ(mcmFollowUpdate(), 0);       // held: nothing written
    EXPECT_FLOAT_EQ(eye().x, 7.0f);
    mcmSetFreeze(0);
    std::vector<int> ends;
    for (int i = 0; i < 5; ++i) ends.push_back(mcmFollowUpdate());
    // The frame factor of 2 carries the clock past the 5-frame end on the second update after the
    // hold, which alone answers 1. Later updates answer 0, so a caller that misses the 1 gets no
    // second chance. The clock reads exactly 5 because it is stopped at the length, and the eye
    // stays on the key.
    EXPECT_EQ(ends, (std::vector<int>{0, 1, 0, 0, 0}));
    EXPECT_FLOAT_EQ(mcmGetShotTime(), 5.0f);
    EXPECT_FLOAT_EQ(eye().x, 100.0f);
}

TEST_F(Follow, KeyCountRulesLinearStaticAndMirroring) {
    std::vector<u8> k;
    key(k, 0, -100, 1000, 0, 0, 0, 800.0f, 0.0f);
    // The parameter 1 marks this key as the end of the shot, so the two after it must be ignored
    // although the start call names 3 as the last key index.
    key(k, 1000, -300, 1000, 0, 0, 0, 800.0f, 1.0f);
    key(k, 5000, -300, 1000, 0, 0, 0, 800.0f, 0.0f);
    key(k, 9000, -300, 1000, 0, 0, 0, 800.0f, 0.0f);
    mcmStartShot(0, 3, k.data(), 0, 10);
    EXPECT_EQ(mcmWork()->shot.kind & 15, 1);   // the second key ends the path
    // Seeking and stepping by hand keeps the clock out of it. Halfway between the two keys in use
    // lie x (0 + 1000) / 2 = 500 and y (-100 - 300) / 2 = -200.
    mcmSeekShot(0.5f);
    mcmShotStep(&mcmWork()->shot);
    EXPECT_FLOAT_EQ(mcmWork()->eye.x, 500.0f);
    EXPECT_FLOAT_EQ(mcmWork()->eye.y, -200.0f);

    std::vector<u8> same;
    // Two keys with equal values have nothing to move between, so the low bits of the kind become
    // 0, a static shot, instead of 1, a linear one.
    key(same, 10, -20, 30, 1, 2, 3, 700.0f, 0.0f);
    key(same, 10, -20, 30, 1, 2, 3, 700.0f, 0.0f);
    mcmStartShot(0, 1, same.data(), 0, 10);
    EXPECT_EQ(mcmWork()->shot.kind & 15, 0);

    // both mirror bits: a half turn about the vertical through the centre spot
    std::vector<u8> m;
    // With both mirror bits x and z change sign for the eye and the target alike, while the height
    // stays: 100, -200, 300 becomes -100, -200, -300.
    key(m, 100, -200, 300, 10, 0, 20, 900.0f, 0.0f);
    mcmStartShot(0, 0, m.data(), 3, 10);
    mcmShotClock();
    EXPECT_FLOAT_EQ(mcmWork()->eye.x, -100.0f);
    EXPECT_FLOAT_EQ(mcmWork()->eye.z, -300.0f);
    EXPECT_FLOAT_EQ(mcmWork()->target.x, -10.0f);
    EXPECT_FLOAT_EQ(mcmWork()->target.z, -20.0f);
    EXPECT_FLOAT_EQ(mcmWork()->eye.y, -200.0f);
    EXPECT_EQ(mcmGetFixedIndex(), kFollowNoFixed);
}

TEST_F(Follow, FocalKeysThatCrossZeroGive200) {
    std::vector<u8> k;
    key(k, 0, -100, 1000, 0, 0, 0, 800.0f, 0.0f);
    key(k, 10, -100, 1000, 0, 0, 0, 600.0f, 0.5f);
    key(k, 20, -100, 1000, 0, 0, 0, -300.0f, 1.0f);
    mcmStartShot(0, 2, k.data(), 0, 100);
    // A straight line from 600 to -300 would already be down to 150 at 0.75, so the first two
    // samples also require the curved path. At 0.95 and 1 the focal would be near or below zero,
    // and the fixed 200 stands in for it.
    for (f32 s : {0.25f, 0.75f, 0.95f, 1.0f}) {
        mcmSeekShot(s);
        mcmShotStep(&mcmWork()->shot);
        const f32 f = mcmWork()->focal;
        if (s <= 0.75f) EXPECT_GT(f, 200.0f) << s;
        else EXPECT_EQ(f, 200.0f) << s;
    }
}

TEST_F(Follow, AFixedPositionCallsItsCallbackWithMinusTwoOnANewSubject) {
    // The callback is a plain function pointer and cannot capture, so the list it fills must be
    // static, and must be emptied in case the test is repeated.
    static std::vector<f32> seconds;
    seconds.clear();
    mcmSetFixedCallback(39, [](V4*, V4*, V4*, u32 p, u32, f32 s) {
        if (p == 39) seconds.push_back(s);
    });
    mcmSetSubject(5);
    mcmStartFixedShot(39);
    ASSERT_FALSE(seconds.empty());
    // -2 is no elapsed time but the sign that the subject is new to this position, on which a
    // callback can drop what it remembers.
    EXPECT_EQ(seconds[0], -2.0f);
    mcmFollowUpdate();   // the shot start marks every position new again
    mcmFollowUpdate();
    // With no new start in between, the callback gets the time since its last call: two frames of
    // a 60 Hz clock.
    EXPECT_NEAR(seconds.back(), 2.0f / 60.0f, 1e-6f);
    EXPECT_EQ(mcmGetFixedIndex(), 39);
    EXPECT_EQ(mcmWork()->sideClass, 0);
    mcmStartFixedShot(5);
    EXPECT_EQ(mcmWork()->sideClass, 32);
    // past the table: no shot, no answers
    mcmResetWork();
    // 43 is outside the table. The work is reset first, so that the zero state and the missing
    // index cannot be confused with leftovers of the shot on position 5.
    mcmStartFixedShot(43);
    EXPECT_EQ(mcmWork()->shot.state, 0);
    EXPECT_EQ(mcmGetFixedIndex(), kFollowNoFixed);
    V4 out{};
    EXPECT_EQ(mcmFixedCameraPos(&out, 50, 0), 0);
    EXPECT_EQ(mcmFixedCameraEntry(43), nullptr);
}

// A script asks for a position's point for its own subject, which need not be
// the framed one; the next ask for that subject is no longer new.
TEST_F(Follow, AFixedPositionIsAskedForTheSubjectGiven) {
    static std::vector<std::pair<u32, f32>> calls;
    calls.clear();
    mcmSetFixedCallback(39, [](V4* pos, V4*, V4*, u32, u32 subject, f32 s) {
        calls.push_back({subject, s});
        *pos = V4{f32(subject), 0, 0, 1};
    });
    mcmSetSubject(3);
    mcmStartFixedShot(39);
    ASSERT_EQ(mcmWork()->framed[0], 3);
    // Starting the shot has already called the callback for subject 3; those calls must not be
    // counted with the asks below.
    calls.clear();
    V4 out{};
    ASSERT_EQ(mcmFixedCameraPos(&out, 39, 5), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, 5u);
    EXPECT_EQ(calls[0].second, -2.0f);   // new to position 39
    EXPECT_EQ(out.x, 5.0f);
    ASSERT_EQ(mcmFixedCameraPos(&out, 39, 5), 1);
    EXPECT_EQ(calls.back().first, 5u);
    EXPECT_NE(calls.back().second, -2.0f);
    // the running shot keeps following the framed subject
    mcmFollowUpdate();
    // The asks for subject 5 neither redirect the running shot nor use up the first call of
    // subject 3, which still arrives marked as new.
    EXPECT_EQ(calls.back().first, 3u);
    EXPECT_EQ(calls.back().second, -2.0f);
}

TEST_F(Follow, ResetKeepsLibrariesAndTheSubjectMasksStopAt32) {
    const u32 entries[2] = {0, 0};
    mcmSetAnimLib(1, entries, 2);
    mcmSetSubject(4);
    mcmResetWork();
    EXPECT_EQ(mcmGetSubject(), kSubjectNone);
    EXPECT_EQ(mcmGetFixedIndex(), kFollowNoFixed);
    // The library slot holds the caller's own pointer, so the array has to stay alive as long as
    // it is registered.
    EXPECT_EQ(mcmWork()->lib[1], entries);
    EXPECT_EQ(mcmWork()->minFocal, 444.0f);
    EXPECT_EQ(mcmSubjectBit(29), 1u << 29);
    EXPECT_EQ(mcmSubjectBit(31), 1u << 31);
    // The masks have 32 bits, so subject numbers from 32 up must give an empty mask. A bare shift
    // by 32 is undefined in C++ and could come back as bit 0, another subject.
    EXPECT_EQ(mcmSubjectBit(32), 0u);
    EXPECT_EQ(mcmSubjectBit(200), 0u);
    mcmSetKeepPoses(1);
    mcmSetFreeze(1);
    mcmLoadPresets();
    EXPECT_EQ(mcmKeepPoses(), 0u);
    // The entries are local to this test, so the slot is emptied before they go out of scope.
    mcmSetAnimLib(1, nullptr, 0);
}

// ---- framing

// A subject-framing shot from the near touch line on actor 5 at the centre spot.
void filmFive(f32 leadFacing) {
    std::vector<u8> k;
    key(k, 0, -358, 10240, 0, -200, 0, 1031.25f, 0.0f);
    // Static, so that the keys are still there when the test runs its updates after this function
    // has returned.
    static std::vector<u8> keep;
    keep = k;
    mcmSetSubject(5);
    mcmStartShot(1, 0, keep.data(), 0, 600);
    mcmSetFraming(1500.0f);
    mcmSetLeadFacing(leadFacing);
}

f32 screenX(u32 actor) {
    V4 p{};
    mcmSubjectPos(&p, actor);
    Vec4 e, t;
    camGetEye(&e);
    camGetTarget(&t);
    ViewBasis b;
    // The basis is built from the eye and target the camera really has, so the result includes the
    // smoothing. Dividing by the depth without applying the focal gives a sideways position that a
    // zoom does not change.
    mcmViewBasis(&b, v4(t.x, t.y, t.z, 1), v4(e.x, e.y, e.z, 1));
    V4 v;
    mcmWorldToView(b, &v, v4(p.x, -244.0f, p.z, 1.0f));
    return v.x / v.z;
}

TEST_F(Follow, FacingLeadPutsThePlayerBehindCentre) {
    struct Case {
        f32 lead;
        u16 facing;
        int side;   // -1 left of centre, 0 centre, 1 right
    } cases[] = {{0.0f, 0, 0}, {0.5f, 0, -1}, {0.5f, 0x8000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead);
        place(5, 0.0f, 0.0f)->facing = c.facing;   // +x is the screen's right from this side
        filmFive(c.lead);
        mcmFollowUpdate();
        const f32 x = screenX(5);
        if (c.side == 0) EXPECT_NEAR(x, 0.0f, 1e-3f);
        else EXPECT_GT(x * f32(c.side), 0.02f);
        mcmFollowUpdate();
        EXPECT_NEAR(screenX(5), x, 0.01f);   // the smoothed lead settles
    }
}

TEST_F(Follow, TheLookAroundSetChangesAtMostOnceIn61Frames) {
    place(5, 0.0f, 0.0f);
    place(6, 300.0f, 0.0f);
    filmFive(0.0f);
    mcmSetGroup(3.0f, 0.0f, 3);
    mcmFollowUpdate();
    EXPECT_EQ(mcmWork()->lookMask, 1u << 6);
    // This player would qualify at once, but the set was chosen on the first update and has to be
    // kept for its minimum time.
    place(7, -300.0f, 100.0f);
    int changedAt = -1;
    for (int i = 1; i < 40 && changedAt < 0; ++i) {
        mcmFollowUpdate();
        // The time runs in 60 Hz frames, and the first update's two are taken off because the
        // first set was chosen there. Updates come two frames apart, hence the small range
        // accepted below. If the set never changes, -1 remains and fails the test.
        if (mcmWork()->lookMask & (1u << 7)) changedAt = int(mcmWork()->followTime) - 2;
    }
    EXPECT_GE(changedAt, 61);
    EXPECT_LE(changedAt, 63);
}

TEST_F(Follow, FramingTimesSetTheChannels) {
    mcmSetFramingTime(0.1f);
    // A reference into the work, so it also shows the values of the second call.
    const FramingChannels& c = mcmWork()->channels;
    EXPECT_FLOAT_EQ(c.response[0], 0.1f);
    // The last channel responds 1.5 times as slowly as the first: 0.1 gives 0.15. It has a lower
    // ceiling of its own, since 200 is cut to 120 for the first channel and to 60 for this one.
    EXPECT_FLOAT_EQ(c.response[3], 0.15f);
    EXPECT_FLOAT_EQ(c.gain[0], 0.5f);
    EXPECT_FLOAT_EQ(c.gain[3], 0.4f);
    // Twice the framing time would be 0.2, but a move takes at least 1.8. At the ceiling the
    // doubling shows: 2 x 120 = 240.
    EXPECT_FLOAT_EQ(c.moveTime[0], 1.8f);
    mcmSetFramingTime(200.0f);
    EXPECT_FLOAT_EQ(c.response[0], 120.0f);
    EXPECT_FLOAT_EQ(c.response[3], 60.0f);
    EXPECT_FLOAT_EQ(c.moveTime[2], 240.0f);
}

// The framing motion on a still subject at the frame centre, pan running.
void runningPan(f32 framingTime) {
    MatchCameraWork* w = mcmWork();
    mcmSetFramingTime(framingTime);
    // Framing 1031.25 makes the focal equal to the depth, so at the subject one world unit is one
    // screen unit and offsets can be read against the half width of 256.
    mcmSetFraming(1031.25f);
    w->flags |= kFwShotRunning;
    w->shot.state = 2;
    w->framed[0] = kSubjectBall;
    w->viewExt[kSubjectBall][0] = 40.0f, w->viewExt[kSubjectBall][1] = 40.0f;
    w->eye = v4(0, -500, -5000, 1);
    w->target = v4(0, -500, 0, 1);
    // The first two steps bring the pan state to 2, where plans are made. They may also move the
    // target, so it is centred again before the caller sets its own offset.
    mcmFramingMotionStep();   // state 0
    mcmFramingMotionStep();   // state 1
    w->target = v4(0, -500, 0, 1);
}

TEST_F(Follow, AFramedSetChangePlansPansOf2376Seconds) {
    runningPan(0.9f);
    MatchCameraWork* w = mcmWork();
    ASSERT_EQ(w->channels.panState, 2);
    // Target and previous aim move together, so the step sees a subject standing off centre and
    // not one that has just jumped.
    w->target = w->prevDesiredAim = v4(128.0f, -500, 0, 1);   // half way to the right edge
    w->subjectFlags |= 0x40;   // changed, not replaced
    mcmFramingMotionStep();
    const f32 dt = 2.0f / 60.0f;
    // The move time for 0.9 is 1.8, stretched by 1.32 to 2.376 s. The plan is made and takes its
    // first step in the same call, so one frame is already gone.
    EXPECT_NEAR(w->channels.remaining[0], 1.8f * 1.32f - dt, 1e-4f);
    EXPECT_EQ(w->channels.plan[0], 1);
    EXPECT_EQ(w->channels.plan[1], 0);   // nothing to do vertically: that plan ends at once
    // a desired aim 0.05 half frames off centre leaves the urgency alone
    w->target = v4(0.05f * 256.0f, -500, 0, 1);
    mcmFramingMotionStep();
    EXPECT_EQ(w->motion.urgency[0], 0.0f);
}

TEST_F(Follow, TheZoomCorrectsOnlyWhatLeavesItsDeadBand) {
    struct Case {
        f32 ratio, expect;
    } cases[] = {{1.5f, 1.0f}, {2.0f, 2.0f / 1.8f}};
    for (const Case& c : cases) {
        runningPan(1.0f);
        MatchCameraWork* w = mcmWork();
        // Requests and plans left by the setup are cleared, so only the dead band can change the
        // focal.
        w->channels.zoomRequests = 0;
        w->channels.plan[3] = 0;
        w->controlledFocal = 1000.0f;
        w->prevDesiredFocal = 1000.0f * c.ratio;
        w->focal = 1000.0f * c.ratio;
        mcmFramingMotionStep();
        // At 1.5 times the controlled focal the wish is inside the band and 1000 stays. At 2 times
        // it is outside, and the focal moves only as far as the band's edge: 2000 / 1.8 = 1111.1,
        // not the full 2000.
        EXPECT_NEAR(w->focal, 1000.0f * c.expect, 0.01f) << c.ratio;
    }
}

// ---- lens

TEST_F(Follow, AFocalRequestBecomesTheFramingItGives) {
    mcmResetWork();
    // A negative value asks for a focal and not for a framing; it can only be turned into one once
    // a depth is known.
    mcmSetFraming(-600.0f);
    EXPECT_TRUE(mcmGetFlags() & kFwFocalRequest);
    mcmFocalFromDepth(2000.0f);
    // 1031.25 x 2000 / 600 = 3437.5. From now on the framing is the stored request, and the second
    // call with the same depth must lead back to 600.
    EXPECT_FLOAT_EQ(mcmGetFramingRequest(), 3437.5f);
    EXPECT_FLOAT_EQ(mcmWork()->focal, 600.0f);
    mcmFocalFromDepth(2000.0f);
    EXPECT_FLOAT_EQ(mcmWork()->focal, 600.0f);
    struct Case {
        f32 in, stored;
        bool request;
    } cases[] = {{100, 200, false}, {50000, 30000, false}, {-50000, 40000, true}};
    // Framings are kept between 200 and 30000. A focal request is stored without its sign and has
    // a higher ceiling, 40000, so the flag is what tells the two apart.
    for (const Case& c : cases) {
        mcmSetFraming(c.in);
        EXPECT_EQ(mcmGetFramingRequest(), c.stored) << c.in;
        EXPECT_EQ((mcmGetFlags() & kFwFocalRequest) != 0, c.request);
    }
    mcmSetFraming(5000.0f);
    // 1031.25 x 100 / 5000 would be a focal of about 20.6.
    mcmFocalFromDepth(100.0f);
    EXPECT_EQ(mcmWork()->focal, 444.0f);   // raised to the shortest focal
    EXPECT_FLOAT_EQ(mcmNearOf(444.0f), 10.0f);
    EXPECT_FLOAT_EQ(mcmNearOf(1031.25f), 50.0f);
}

TEST_F(Follow, CloseViewSetsBelow4000AndClearsAbove5000) {
    MatchCameraWork* w = mcmWork();
    mcmSetFraming(3000.0f);
    w->focal = 1056.0f;   // 1056000 / F = 1000
    w->shot.focal[0] = 1e6f;
    w->subjectDepth = 3000.0f;
    w->eye = v4(0, -500, -3000, 1);
    w->target = v4(0, -500, 0, 1);
    mcmViewBasis(&w->basis, w->target, w->eye);
    auto at = [&](f32 c) {
        w->focal = 1056.0f;
        // Solves the measured distance, 1000 + depth x 1031.25 / focal, for the depth: 4500 needs
        // 3500 x 1.024 = 3584. The focal is put back before each step because the 1000 depends on
        // it.
        w->rawAimDepth = (c - 1000.0f) * 1056.0f / 1031.25f;
        mcmLensStep();
        return (mcmGetFlags() & kFwCloseView) != 0;
    };
    // 4500 lies between the limits and is asked twice: it leaves the flag off at first, and on
    // once 3999 has set it. The order of these four calls is therefore part of the test.
    EXPECT_FALSE(at(4500.0f));
    EXPECT_TRUE(at(3999.0f));
    EXPECT_TRUE(at(4500.0f));
    EXPECT_FALSE(at(5001.0f));
}

TEST_F(Follow, GroundDepthLookingLevel) {
    MatchCameraWork* w = mcmWork();
    w->eye = v4(0, -500, 0, 1);
    w->target = v4(0, -500, 4000, 1);
    w->focal = 1031.25f;
    // The bottom edge lies 144 below the centre at focal 1031.25, so its ray drops 144 for every
    // 1031.25 forward. From a height of 500 it meets the ground after about 3581.
    EXPECT_NEAR(mcmGroundDepthAtBottom(nullptr), 500.0f * 1031.25f / 144.0f, 0.05f);
}

// ---- shake

TEST_F(Follow, ShakeRollsWithTheSidewaysDriftAndKeepsTheDistance) {
    MatchCameraWork* w = mcmWork();
    mcmSetShake(5000.0f, 0.0f, 10);
    EXPECT_EQ(w->shake.amplitude, 4000.0f);
    EXPECT_FLOAT_EQ(w->shake.rate, 0.31f);
    w->flags |= kFwShotRunning;
    w->eye = v4(0, -500, -5000, 1);
    w->target = v4(0, -300, 0, 1);
    mcmViewBasis(&w->basis, w->target, w->eye);
    const f32 d0 = dist(w->target, w->eye);
    w->shake.state = 2;
    w->shake.u = 0.0f;
    w->shake.du = 0.1f;
    // Cubics with only a constant term: the drift is 4000 sideways and 0 vertically wherever u
    // stands, so the step's result does not depend on timing.
    const f32 bx[4] = {0, 0, 0, 4000.0f}, by[4] = {0, 0, 0, 0};
    std::memcpy(w->shake.bx, bx, sizeof bx);
    std::memcpy(w->shake.by, by, sizeof by);
    w->roll = 0.0f;
    mcmShakeStep();
    EXPECT_FLOAT_EQ(w->roll, -0.5f);
    // The target swings around the eye instead of sliding sideways; otherwise the shake would
    // alter the depth and with it the framing.
    EXPECT_NEAR(dist(w->target, w->eye), d0, 0.01f);
    EXPECT_GT(std::fabs(w->target.x), 100.0f);
    // no amplitude: a view offset still moves the target
    mcmSetShake(0.0f, 1.0f, 10);
    w->roll = 0.0f;
    w->target = v4(0, -300, 0, 1);
    mcmViewBasis(&w->basis, w->target, w->eye);
    // The step must not return early at zero amplitude, because it also applies this offset; only
    // the roll stays out.
    mcmSetViewOffset(200.0f, 0.0f, 0.0f);
    mcmShakeStep();
    EXPECT_EQ(w->roll, 0.0f);
    EXPECT_GT(std::fabs(w->target.x), 100.0f);
}

// ---- pitch-aware aim

TEST_F(Follow, PitchAimKeepsTheEndsAndTheGroundLine) {
    MatchCameraWork* w = mcmWork();
    w->channels.panState = 0;   // the first frames: full weight at once
    w->sideClass = 16;
    const f32 F = 500.0f * 1031.25f / 256.0f;   // hw 500
    V4 a = v4(14000.0f, -100.0f, 0.0f, 1.0f);
    mcmPitchAimAdjust(&a, F);
    // A weighted mean that gives the bound 13900 forty parts and the wanted 14000 one, about
    // 13902.4, so the aim is held back softly and still moves a little.
    EXPECT_NEAR(a.x, (14000.0f + 40.0f * 13900.0f) / 41.0f, 0.01f);
    w->sideClass = 2;
    const f32 F300 = 300.0f * 1031.25f / 144.0f;
    a = v4(0.0f, -100.0f, 0.0f, 1.0f);
    mcmPitchAimAdjust(&a, F300);
    // At half height 300 the picture's lower edge would be at -100 + 300 = 200, below the ground
    // at 0. Raising the aim to -165 brings it up to 135.
    EXPECT_FLOAT_EQ(a.y, -165.0f);
    w->sideClass = 0;
    a = v4(1, 2, 3, 1);
    // Side class 0 has no end or line to keep, so the point must come back unchanged.
    mcmPitchAimAdjust(&a, F300);
    EXPECT_EQ(a.y, 2.0f);
}

// ---- director

u32 gActions = 0;
void countAction(u8, f32) { ++gActions; }

TEST_F(Follow, DirectorOneShotEdgeAndHysteresis) {
    MatchCameraWork* w = mcmWork();
    place(5, 0.0f, 0.0f);
    w->eye = v4(0, -500, 5000, 1);
    mcmSetSubject(5);
    mcmDirSetActionObserver(countAction);
    auto run = [&](u32 word) {
        // One group with one condition and one action, so the count of actions run shows directly
        // how often the condition held.
        DirectorRuleTable t{};
        mcmDirRulesClear(&t);
        mcmDirRulesAddCondition(&t, word);
        mcmDirRulesAddAction(&t, 0, 0.0f);
        mcmDirStart(5, kSubjectNone);
        mcmDirLoadRules(&t);
    };
    // one shot: its actions run once
    run(0x100000);
    gActions = 0;
    w->focusDepth = 20000.0f;
    for (int i = 0; i < 3; ++i) mcmDirStep();
    EXPECT_EQ(gActions, 1u);
    // an edge: only on the frame the subject comes within 4096
    mchActor(5)->facing = 0xC000;   // away from the camera
    // The low bit tests the distance and 0x200000 reduces it to its edge. The first depth has to
    // be a far one, otherwise there would be no frame on which the subject comes within range.
    run(0x200001);
    gActions = 0;
    std::vector<u32> seen;
    for (f32 d : {9500.0f, 3000.0f, 3000.0f, 3000.0f}) {
        w->focusDepth = d;
        mcmDirStep();
        seen.push_back(gActions);
    }
    EXPECT_EQ(seen, (std::vector<u32>{0, 1, 1, 1}));
    // 0x1F00 keeps facing bit 1 once true, but does not set it
    run(0x2);
    const u16 toCamera = gmoAngleOf(0.0f, 5000.0f);
    // 0x1F00 is about 44 degrees off the direction to the camera. The same angle is tried before
    // and after facing the camera exactly, so the two answers show a wider limit for leaving than
    // for entering.
    mchActor(5)->facing = u16(toCamera - 0x1F00);
    mcmDirStep();
    EXPECT_FALSE(mcmDirView().bitsNow & 2);
    mchActor(5)->facing = toCamera;
    mcmDirStep();
    EXPECT_TRUE(mcmDirView().bitsNow & 2);
    mchActor(5)->facing = u16(toCamera - 0x1F00);
    mcmDirStep();
    EXPECT_TRUE(mcmDirView().bitsNow & 2);
    // The observer is not reset by the fixture, so it is removed here.
    mcmDirSetActionObserver(nullptr);
    // with no second subject bit 5 never holds
    EXPECT_EQ(mcmDirCondition(0x20), 0);
}

TEST_F(Follow, DirectorRampAndZoomActions) {
    mcmSetFraming(1500.0f);
    mcmDirStart(5, kSubjectNone);
    // Action 10 refuses to go from 1500 to 2000 and leaves the zoom state alone, while action 11
    // accepts the same value.
    mcmDirAction(10, 2000.0f);
    EXPECT_EQ(mcmGetFramingRequest(), 1500.0f);
    EXPECT_EQ(mcmDirView().zoomState, 0u);
    mcmDirAction(11, 2000.0f);
    EXPECT_EQ(mcmGetFramingRequest(), 2000.0f);
    EXPECT_EQ(mcmDirView().zoomState, 1u);
    mcmSetFollowStrength(0.0f);
    mcmDirAction(19, 0.5f);
    f32 last = 0.0f;
    // The bound of 40 turns a ramp that never ends into a failed check instead of a hang. Each
    // update may add at most 0.4, and the last may overshoot 1 slightly.
    for (int i = 0; i < 40 && mcmDirView().rampStep != 0.0f; ++i) {
        mcmDirStep();
        EXPECT_LE(mcmGetFollowStrength() - last, 0.2f * 2.0f + 1e-6f);
        last = mcmGetFollowStrength();
    }
    EXPECT_GE(mcmGetFollowStrength(), 1.0f);
    EXPECT_LT(mcmGetFollowStrength(), 1.0f + 0.034f);
}

TEST(DirectorRules, TheBuildersRefuseWhatTheTableCannotHold) {
    DirectorRuleTable t{};
    mcmDirRulesClear(&t);
    for (u32 i = 0; i < kDirConditions; ++i) EXPECT_EQ(mcmDirRulesAddCondition(&t, 1), 1);
    EXPECT_EQ(mcmDirRulesAddCondition(&t, 1), 0);
    for (u32 i = 0; i < kDirActions; ++i) EXPECT_EQ(mcmDirRulesAddAction(&t, 3, 0.5f), 1);
    EXPECT_EQ(mcmDirRulesAddAction(&t, 3, 0.5f), 0);
    DirectorRuleTable g{};
    mcmDirRulesClear(&g);
    u32 groups = 0;
    for (u32 i = 0; i < 19; ++i) {
        // A condition that follows an action opens a new group. The 19th is refused, and the short
        // circuit then keeps its action from being added to the group before it.
        if (mcmDirRulesAddCondition(&g, 0) && mcmDirRulesAddAction(&g, 0, 0.0f)) ++groups;
    }
    EXPECT_EQ(groups, 18u);
    EXPECT_EQ(g.lastGroup, 17u);
    EXPECT_EQ(g.groups[17][0], 17);
}

// ---- animation libraries

// A library built byte by byte: count 3, table at 8, entry 0 the record
// {1 sequence, table 8 bytes on}, the sequence {1, 2}, two camera animations.
std::vector<u8> libraryBytes() {
    const std::vector<u8> anim = animw::buildKeyframe(animw::cameraSweep(), false);
    std::vector<u8> b(32, 0);
    auto put = [&](size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); };
    put(0, 3);
    put(4, 8);
    put(8, 20);                 // entry 0
    put(12, 32);                // entry 1
    // The second animation starts at the next multiple of 16. The outer remainder matters when the
    // size already is one: 96 needs 0 bytes of padding, not 16. The resize below must round in the
    // same way or this offset points wrong.
    put(16, u32(32 + anim.size() + (16 - anim.size() % 16) % 16));
    put(20, 1);                 // one sequence
    // This offset counts from entry 0, not from the block's start: 20 + 8 = 28, where the two
    // sequence bytes are.
    put(24, 8);                 // at entry 0 + 8
    b[28] = 1, b[29] = 2;       // entries 1 and 2
    b.insert(b.end(), anim.begin(), anim.end());
    b.resize((b.size() + 15) & ~size_t(15), 0);
    b.insert(b.end(), anim.begin(), anim.end());
    return b;
}

u8* inConsole(const std::vector<u8>& bytes) {
    // Parsing relocates the offsets inside the block itself, so each parse needs a fresh copy of
    // the bytes.
    u8* at = static_cast<u8*>(mem::staticAlloc(u32(bytes.size())));
    std::memcpy(at, bytes.data(), bytes.size());
    return at;
}

TEST_F(Follow, ALibraryStartsItsSequencesAndRefusesWhatLiesOutside) {
    const std::vector<u8> bytes = libraryBytes();
    // The hand-made bytes must match the library writer's, which ties the layout above to the one
    // other tests build.
    EXPECT_EQ(bytes, camlibw::build({animw::buildKeyframe(animw::cameraSweep(), false),
                                     animw::buildKeyframe(animw::cameraSweep(), false)},
                                    {{1, 2}}));
    static u32 entries[8];
    u8* block = inConsole(bytes);
    ASSERT_EQ(mcmAnimLibParse(block, u32(bytes.size()), entries, 8), 3);
    mcmSetAnimLib(1, entries, 8);
    EXPECT_EQ(mcmStartShotSequence(0, 1), 1);
    const CameraShot& s = mcmWork()->shot;
    EXPECT_EQ(s.entryCount, 2);
    EXPECT_EQ(mcmGetSequenceIndex(), 1);
    // Both entries are the same animation, so the whole sequence lasts twice as long as the first
    // entry.
    EXPECT_FLOAT_EQ(s.length, 2.0f * s.entryEnd[0]);
    EXPECT_EQ(mcmStartShotSequence(0, 2), 0);   // no such sequence
    EXPECT_EQ(mcmAnimLibEntry(1, 8), nullptr);
    mcmFollowUpdate();
    EXPECT_EQ(mcmGetFlags() & kFwShotRunning, kFwShotRunning);

    struct Bad {
        const char* what;
        size_t at;
        u8 value;
    } bad[] = {{"count past the slots", 0, 9}, {"entry past the block", 13, 0x7F},
               {"sequence past the entries", 29, 3}, {"empty sequence", 29, 0},
               {"sequence table past the block", 24, 0xF0}, {"keyframe tag", 32, 0}};
    for (const Bad& c : bad) {
        // Each case changes one byte of a good library, so the refusal can only come from that
        // byte. For example, 0x7F at byte 13 turns entry 1's offset from 32 into 32544.
        std::vector<u8> b = bytes;
        b[c.at] = c.value;
        u32 e[8];
        EXPECT_EQ(mcmAnimLibParse(inConsole(b), u32(b.size()), e, 8), -1) << c.what;
    }
    EXPECT_EQ(mcmAnimLibParse(inConsole(bytes), 6, entries, 8), -1);
    // A table laid over the header: relocating it rewrites its own words, so what was checked is not what
    // comes out; refused instead of handing on addresses nobody checked.
    {
        // four entries, the table at byte 3: entry 0 is bytes 3-6 (768), the rest 0; at 768 no sequences
        std::vector<u8> b(816, 0);
        // The bytes are 04 00 00 00 03 00 00 00. Read from byte 3 they give 00 03 00 00, which is
        // 768, where the record with no sequences waits; each offset looks valid until relocation
        // overwrites the header.
        const u32 head[2] = {4, 3}, record[2] = {0, 8};
        std::memcpy(b.data(), head, sizeof head);
        std::memcpy(b.data() + 768, record, sizeof record);
        u32 e[8];
        EXPECT_EQ(mcmAnimLibParse(inConsole(b), u32(b.size()), e, 8), -1);
    }
    mcmSetAnimLib(1, nullptr, 0);
    EXPECT_EQ(mcmStartShotSequence(0, 1), 0);
}

}  // namespace
