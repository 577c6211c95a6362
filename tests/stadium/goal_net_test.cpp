// The goal net: its geometry and strips, the simulation's springs, settling
// and command ring, the tinted palettes, and the net drawn in the scene.
#include "stadium_rig.h"

#include "gfx3d/texture_manager.h"
#include "overlays/game/game_net.h"
#include "stadium/goal_net.h"
#include "stadium/goal_net_geometry.h"
#include "stadium/goal_nets_scene.h"
#include "stadium/scene_conditions.h"
#include "stadium/stadium_scene.h"

#include <cmath>

namespace {

using strig::Rig;

// Adds nothing to the rig: these tests need its memory set-up but no scene, unlike GoalNetSim,
// which starts the sample.
struct GoalNetGeometry : Rig {};

TEST_F(GoalNetGeometry, RestPositionsAndCells) {
    struct {
        int point;
        f32 x, y, z;
    } pts[] = {{6, 13935, 0, -951}, {112, 13935, -640, 951}, {186, 13789.5f, -640, 951},
               {187, 13440, 0, -951}, {210, 13811.25f, -533.33f, -951}};
    // The tolerance takes up rounded table values: -533.33 stands for five sixths of -640.
    for (const auto& p : pts) {
        const f32* r = gnetRestPosition(p.point);
        EXPECT_NEAR(r[0], p.x, 0.01f) << p.point;
        EXPECT_NEAR(r[1], p.y, 0.01f) << p.point;
        EXPECT_NEAR(r[2], p.z, 0.01f) << p.point;
    }
    // The y is copied before the next call because an index past the end repeats the previous
    // answer; a lookup of another point in between would change what 300 returns.
    const f32 before = gnetRestPosition(3)[1];
    EXPECT_EQ(gnetRestPosition(300)[1], before);   // past the last point: the last answer
    GnetCorners c;
    ASSERT_TRUE(gnetCellCorners(&c, 0));
    // Cell 0 joins points 0 and 1 to 7 and 8, so neighbouring columns of the back lie seven
    // indices apart. The last cell checked mixes back points 112 and 105 with 186 and 182 from
    // beyond the back's 119.
    EXPECT_EQ((std::array<s16, 4>{c.a, c.b, c.c, c.d}), (std::array<s16, 4>{7, 0, 8, 1}));
    ASSERT_TRUE(gnetCellCorners(&c, 159));
    EXPECT_EQ((std::array<s16, 4>{c.a, c.b, c.c, c.d}), (std::array<s16, 4>{186, 182, 112, 105}));
    EXPECT_FALSE(gnetCellCorners(&c, 208));
}

TEST_F(GoalNetGeometry, DrawRecordsAndStrips) {
    GnetDrawRecord* full = gnetCreateDrawRecord(0);
    GnetDrawRecord* coarse = gnetCreateDrawRecord(1);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(memUsableSize(full) >= kGnetFullBytes, true);
    EXPECT_EQ(full->pointCount, 235u);
    EXPECT_EQ(gnetStripCount(full), 40);
    EXPECT_EQ(gnetStripCount(coarse), 8);
    const auto* e = mem::ptr<const GnetStripEntry>(full->stripEntries);
    const auto* list = mem::ptr<const GnetStripRange>(full->stripList);
    int entries = 0;
    for (int i = 0; i < 40; ++i) entries += list[i].count;
    EXPECT_EQ(entries, 496);
    EXPECT_EQ(e[0].point, 7);
    EXPECT_EQ(e[1].point, 0);
    // The list holds one range more than the strip count, and its first of -1 marks the end.
    EXPECT_EQ(list[40].first, -1);
    // Sections end inside the record: the ties are the last 672 bytes.
    EXPECT_EQ(full->ties + 28 * 24 - mem::addrOf(full), kGnetFullBytes);
    // The coarse record has a tie section of the same size, so its end must also land exactly on
    // the record's byte count.
    EXPECT_EQ(coarse->ties + 28 * 24 - mem::addrOf(coarse), kGnetCoarseBytes);
    const GnetTieVertex* t = gnetTieEntryAt(full, 3);
    EXPECT_NEAR(t->y, -640 + 12, 1e-3f);   // tie 0's far end, raised
    EXPECT_EQ(t->u, 1.0f);
    gnetFreeDrawRecord(full);
    gnetFreeDrawRecord(coarse);
}

// The net as the scene builds it, on the shared draw record.
struct GoalNetSim : Rig {
    // The scene has to start before the net is fetched, since starting it is what builds the
    // points and springs.
    void SetUp() override {
        Rig::SetUp();
        ASSERT_TRUE(startSample());
        net = gnetInstance();
    }
    GoalNet* net = nullptr;
    // Steps until the net rests, at most `limit` steps; the steps taken.
    int settle(int limit = 2000) {
        // A return equal to the limit means the net never came to rest, which is why callers check
        // for less than 2000.
        int n = 0;
        while (net->isMoving() && n < limit) {
            net->step();
            ++n;
        }
        return n;
    }
};

TEST_F(GoalNetSim, SpringsTakeTheirRestLengths) {
    // Four points more than the 235 of the draw record; point 235, the first of them, is an anchor
    // tied to point 0.
    ASSERT_EQ(net->pointCount(), 239);
    ASSERT_EQ(net->springCount(), 418);
    auto find = [&](int a, int b) -> const GnetSpring* {
        for (int i = 0; i < net->springCount(); ++i) {
            const GnetSpring* s = net->spring(i);
            // The ends are compared in stored order, so a pair given the other way round is not
            // found.
            if (s->a == net->point(a) && s->b == net->point(b)) return s;
        }
        return nullptr;
    };
    // The ratio scales the built length: a spring 100 long rests at 50, 90 or 75, so it already
    // pulls in the undisturbed net.
    struct {
        int a, b;
        f32 ratio;
    } cases[] = {{235, 0, 0.5f}, {8, 9, 0.9f}, {14, 7, 0.75f}};   // anchor, interior, top row
    for (const auto& c : cases) {
        const GnetSpring* s = find(c.a, c.b);
        ASSERT_NE(s, nullptr) << c.a << "-" << c.b;
        EXPECT_NEAR(s->rest, std::sqrt(s->length2) * c.ratio, 1e-2f) << c.a << "-" << c.b;
        EXPECT_FLOAT_EQ(s->stiffness, 0.14f);
    }
}

TEST_F(GoalNetSim, SettlingNeedsTwentyQuietSamples) {
    GoalNet fresh;   // never built: the settle test alone
    // The limit applies to each axis, not to the vector's length: quiet is about 2.77 long yet
    // passes, while loud is only 1.7 long and fails on y alone.
    const f32 quiet[3] = {1.6f, -1.6f, 1.6f}, loud[3] = {0, 1.7f, 0};
    for (int i = 0; i < 19; ++i) fresh.pushMotionSample(quiet);
    EXPECT_EQ(fresh.isMoving(), 1);
    fresh.pushMotionSample(quiet);
    EXPECT_EQ(fresh.isMoving(), 0);   // on the 20th
    GoalNet other;
    for (int i = 0; i < 19; ++i) other.pushMotionSample(quiet);
    other.pushMotionSample(loud);
    EXPECT_EQ(other.isMoving(), 1);
}

// A command that counts what happens to it.
struct Probe final : GnetCommand {
    // Pointers let all copies of a probe share one pair of counters. destroy() only counts, as the
    // probes belong to the test and not to the heap.
    int* applied;
    int* destroyed;
    Probe(int* a, int* d) : applied(a), destroyed(d) {}
    void destroy() override { ++*destroyed; }
    int apply(GnetTriangleBuckets*, int) override {
        ++*applied;
        return 0;
    }
};

TEST_F(GoalNetSim, TheRingHoldsTwentyOneCommands) {
    int applied = 0, destroyed = 0;
    // Built at full size, so the addresses handed to the ring stay valid. The 22nd command pushes
    // out the first; the step then applies and destroys the other 21, which brings destroyed to
    // 22.
    std::vector<Probe> probes(22, Probe(&applied, &destroyed));
    for (Probe& p : probes) net->queueCommand(&p);
    EXPECT_EQ(destroyed, 1);   // the oldest, unapplied
    EXPECT_EQ(net->pendingCommands(), 21);
    net->step();
    EXPECT_EQ(applied, 21);
    EXPECT_EQ(destroyed, 22);
    net->setActive(0);
    Probe late(&applied, &destroyed);
    net->queueCommand(&late);   // inactive: destroyed at once
    EXPECT_EQ(destroyed, 23);
    EXPECT_EQ(applied, 21);
}

TEST_F(GoalNetSim, AShotPushesTheBackOutAndTheNetSettlesBack) {
    // The net must be at rest first, or the positions saved below would not be a shape it can
    // return to.
    settle();
    ASSERT_EQ(net->isMoving(), 0);
    ASSERT_TRUE(net->frozen());
    std::vector<std::array<f32, 3>> rest;
    for (int i = 0; i < 235; ++i) rest.push_back({net->point(i)->position[0], net->point(i)->position[1], net->point(i)->position[2]});
    gmoQueueNetShot(13800, -300, 200);   // a ball behind the line of goal 1
    for (int i = 0; i < 6; ++i) net->step();
    EXPECT_EQ(net->isMoving(), 1);
    int out = 0, in = 0;
    // Only the back's 119 points are counted, and moves of up to one unit either way are ignored.
    for (int i = 0; i < 119; ++i) {
        const f32 dx = net->point(i)->position[0] - rest[size_t(i)][0];
        out += dx > 1.0f;
        in += dx < -1.0f;
    }
    EXPECT_GT(out, 5);
    EXPECT_EQ(in, 0);
    EXPECT_LT(settle(), 2000);
    for (int i = 0; i < 235; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(net->point(i)->position[k], rest[size_t(i)][k], 12.0f) << i;
    // Reset puts it back exactly.
    gmoQueueNetShot(13800, -300, 200);
    // The step applies the queued shot, so that reset has a disturbed net to restore. The result
    // is compared with each point's snapshot, not with the settled positions, which may differ by
    // up to 12 units.
    net->step();
    net->reset();
    EXPECT_EQ(net->isMoving(), 0);
    for (int i = 0; i < 235; ++i) EXPECT_EQ(net->point(i)->position[0], net->point(i)->snapshot[0]);
}

TEST_F(GoalNetSim, ANetMadeAfterShutdownIsInertUntilBuilt) {
    stsStop();
    // The net is fetched again because the pointer taken in SetUp belongs to the scene that was
    // just stopped.
    GoalNet* late = gnetInstance();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->pointCount(), 0);
    EXPECT_EQ(late->active(), 0.0f);
    int applied = 0, destroyed = 0;
    Probe probe(&applied, &destroyed);
    late->queueCommand(&probe);   // inactive: dropped at once
    late->step();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(late->pendingCommands(), 0);
    ASSERT_TRUE(startSample());   // the next scene builds it
    EXPECT_EQ(gnetInstance()->pointCount(), 239);
    EXPECT_EQ(gnetInstance()->active(), 1.0f);
}

TEST_F(GoalNetSim, PalettesAreTintedByTheNetColours) {
    const TexImage* src = txmFind(kNetTexture);
    const TexImage* p0 = txmFind(kNetPalette[0]);
    const TexImage* p2 = txmFind(kNetPalette[2]);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p2, nullptr);
    // Worked for a source byte of 200: 200 * 127 >> 7 gives 198 and 200 * 117 >> 7 gives 182. Even
    // a white net darkens slightly, 255 becoming 253.
    const u8* s = txmGetClut(src);
    const u8* a = txmGetClut(p0);
    const u8* b = txmGetClut(p2);
    // Colours (255, 255, 255) and (235, 235, 255) halved: x 127 >> 7 and x 117 >> 7.
    EXPECT_EQ(a[0], u8(s[0] * 127 >> 7));
    EXPECT_EQ(b[0], u8(s[0] * 117 >> 7));
    EXPECT_EQ(b[2], u8(s[2] * 127 >> 7));
    EXPECT_EQ(a[3], s[3]);   // alpha kept
    // Stopping the scene also takes the tinted palettes out of the texture manager, so the
    // pointers above must not be read after this.
    stsStop();
    EXPECT_EQ(txmFind(kNetPalette[0]), nullptr);
}

}  // namespace
