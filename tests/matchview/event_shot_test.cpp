// The event shot camera: the shot chosen for each event kind and the cycles
// of the two variation indices, the counter's wrap and its single seeding,
// and the eye's framing on the first frame and as it eases.
#include "camera_fixture.h"

#include "gfx3d/camera.h"
#include "matchview/event_shot.h"
#include "overlays/game/game_event_shots.h"

#include <vector>

namespace {

class EventShots : public CameraFixture {
protected:
    void SetUp() override {
        CameraFixture::SetUp();
        evcForgetForTest();
        evcReset();
        // Both indices from 0: the counter taken by the reset was a multiple of 12.
        while (evcState()->snapshot % 12 != 0) evcReset();
    }
    std::vector<int> shots(int kind, int actor, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            evcShotSelect(kind, actor);
            out.push_back(evcState()->shot);
        }
        return out;
    }
};

TEST_F(EventShots, KindsChooseTheirShotsAndTargets) {
    struct Case {
        int kind, actor, shot, mode;
    } cases[] = {{1, 5, 6, 0}, {2, 5, 7, 1}, {3, 5, 8, 2}, {3, 0, 0, 2}, {2, 23, 3, 2}, {1, 255, 4, 2}};
    // The last three are general events: actor 0, 23 and 255 are nobody's.
    for (const Case& c : cases) {
        evcShotSelect(c.kind, c.actor);
        EXPECT_EQ(evcState()->shot, c.shot) << c.kind << " " << c.actor;
        EXPECT_EQ(evcState()->targetMode, c.mode) << c.kind << " " << c.actor;
        EXPECT_EQ(evcState()->frameState, 0);
    }
}

TEST_F(EventShots, VariationIndicesCycle) {
    EXPECT_EQ(shots(0, 7, 7), (std::vector<int>{0, 3, 4, 1, 2, 5, 0}));
    EXPECT_EQ(shots(4, 7, 5), (std::vector<int>{0, 3, 1, 2, 0}));
    EXPECT_EQ(evcState()->targetMode, 1);
    // The next reset starts both cycles from the advanced counter.
    const u16 next = evcState()->counter;
    evcReset();
    EXPECT_EQ(evcState()->snapshot, next);
    EXPECT_EQ(evcState()->generalIndex, next % 6);
    EXPECT_EQ(evcState()->kind4Index, next % 4);
}

TEST_F(EventShots, TheCounterIsSeededOnceAndWrapsAfter9999) {
    u16 last = evcState()->counter;
    int wraps = 0;
    for (int i = 0; i < 10001; ++i) {
        evcReset();
        const u16 c = evcState()->counter;
        if (c < last) {
            ++wraps;
            EXPECT_EQ(last, 9999);
            EXPECT_EQ(c, 0);
        }
        EXPECT_LT(c, 10000);
        last = c;
    }
    EXPECT_EQ(wraps, 1);   // never seeded again
}

TEST_F(EventShots, TheEyeStartsOnTheShotAndEasesTowardItsEnd) {
    setBall(100.0f, -28.0f, 50.0f);
    evcShotSelect(0, 7);   // shot 0, on the side that attacks towards -x: x negated
    ASSERT_EQ(evcState()->shot, 0);
    evcFrame();
    const f32 f = 0.75f / f32(kGmoEventShotFrames), g = 1.0f - (1.0f - f) * (1.0f - f);
    const f32 side = evcState()->side ? 1.0f : -1.0f;
    EXPECT_NEAR(eye().x, side * (13000.0f + (7000.0f - 13000.0f) * g), 0.5f);
    EXPECT_NEAR(eye().y, -50.0f + (-1000.0f + 50.0f) * g, 0.5f);
    EXPECT_NEAR(target().x, 100.0f, 0.01f);
    EXPECT_NEAR(target().y, -250.0f, 0.01f);   // the ball's height kept at -250 at the lowest
    EXPECT_NEAR(evcState()->fov, 20.0f * (1.0f - g) + 15.0f * g, 1e-3f);
    EXPECT_EQ(evcState()->frameState, 1);
    // Later frames move 5 % of the way toward the eased framing.
    const f32 before = eye().y;
    evcFrame();
    EXPECT_LT(eye().y, before);
    EXPECT_GT(eye().y, -50.0f + (-1000.0f + 50.0f) * (1.0f - (1.0f - 2 * f) * (1.0f - 2 * f)));
    // Once the engine says the shot is over, the ball target is let go.
    for (u32 i = 0; i < kGmoEventShotFrames + 2; ++i) evcFrame();
    EXPECT_EQ(evcState()->frameState, 2);
}

TEST_F(EventShots, TheWatchedMomentCutsToShotNine) {
    evcShotSelect(0, 7);
    evcFrame();
    evcSetWatch(gmoEvcPossessionCounter() + 1, 9);
    evcFrame();   // the engine's counter reaches the watched value on this frame
    EXPECT_EQ(evcState()->shot, 9);
    EXPECT_EQ(evcState()->targetMode, 1);
    EXPECT_EQ(evcState()->actor, 9);
    EXPECT_EQ(evcState()->fov, 80.0f);
    EXPECT_EQ(evcState()->eye[2], -7000.0f);
}

}  // namespace
