// The render queue: layers, depth order, sort capacity, frame nodes, the
// depth map and the vertex transforms.
#include "g2d_rig.h"

#include "runtime/heap.h"

#include <cmath>
#include <vector>

namespace {

using RenderQueue = g2d::Rig;

// Exercises the render queue with callbacks that only log small integers, so draw order can be
// read from a vector. Entries are filed on a layer with a depth, then a layer pass sorts, calls
// and empties them; frame nodes run in a pass of their own. The entry tests share this log and
// clear it before each pass whose order they check. The remaining tests compare vertex, depth and
// winding results with numbers worked out by hand.
std::vector<int> gDrawn;
void record(void* o) { gDrawn.push_back(*static_cast<int*>(o)); }

// Owns n entries, each pointing at its own tag. The tags get their full size before any address is
// taken; growing the vector later would leave the entries with dangling pointers.
struct Entries {
    std::vector<int> tags;
    std::vector<RenderEntry*> e;
    explicit Entries(int n) : tags(size_t(n)) {
        for (int i = 0; i < n; ++i) {
            tags[size_t(i)] = i;
            e.push_back(rqEntryNew());
            rqEntrySet(e.back(), &tags[size_t(i)], record);
        }
    }
    ~Entries() {
        for (auto* x : e) rqEntryFree(x);
    }
};

TEST_F(RenderQueue, LayersAreTheLowByteWithEverythingFromFiveOnLayerFourNeverDrawn) {
    // 256 and 259 keep only their low byte, 0 and 3, while 5, 200 and 255 are held at 4. One entry
    // serves all cases, so a count of 1 after each also proves that queueing again moves the entry
    // and does not add it twice.
    struct { int asked, filed; } cases[] = {{0, 0}, {1, 1}, {256, 0}, {259, 3}, {4, 4}, {5, 4}, {200, 4}, {255, 4}};
    Entries es(1);
    for (auto c : cases) {
        ASSERT_EQ(rqEnqueue(es.e[0], c.asked, 7, 1.0f), 1);
        EXPECT_EQ(es.e[0]->layer, c.filed) << c.asked;
        EXPECT_EQ(rqLayer(c.filed).count, 1u) << c.asked;
        EXPECT_EQ(es.e[0]->size, 7u);
    }
    // The last case left the entry on layer 4, so a whole frame must not call it.
    gDrawn.clear();
    g2d::Rig::frame();
    EXPECT_TRUE(gDrawn.empty());
    EXPECT_EQ(rqEnqueue(nullptr, 0, 0, 0.0f), 0);
    EXPECT_EQ(rqEntrySet(es.e[0], nullptr, record), 0);
    EXPECT_EQ(rqEntrySet(es.e[0], &es.tags[0], nullptr), 0);
}

TEST_F(RenderQueue, FarthestFirstAndEqualDepthsInQueueOrder) {
    Entries es(5);
    // Entries 1 and 4 tie at 50, and 0 and 2 tie at 10, so the sort must be stable. The negative
    // depth is still drawn, last.
    const f32 depth[5] = {10.0f, 50.0f, 10.0f, -3.0f, 50.0f};
    for (int i = 0; i < 5; ++i) rqEnqueue(es.e[size_t(i)], 0, 0, depth[i]);
    gDrawn.clear();
    rqDrawLayer0();
    EXPECT_EQ(gDrawn, (std::vector<int>{1, 4, 0, 2, 3}));
    // Drawing empties the layer, so whatever should show again has to be queued again.
    EXPECT_EQ(rqLayer(0).count, 0u);
}

TEST_F(RenderQueue, SortArrayGrowsInStepsOfTwentyFourAndGoesWithAnEmptyFrame) {
    // The array grows before it is full: 17 entries fit in 26 places, but 18 already bring 50, and
    // 34 bring 74. The counts rise and no empty pass comes between them, because an empty pass
    // would drop the array.
    struct { int n; u32 cap; } cases[] = {{1, 26}, {17, 26}, {18, 50}, {33, 50}, {34, 74}};
    for (auto c : cases) {
        Entries es(c.n);
        for (auto* e : es.e) rqEnqueue(e, 2, 0, 1.0f);
        rqDrawLayer2();
        EXPECT_EQ(rqLayer(2).capacity, c.cap) << c.n;
        EXPECT_EQ(rqLayer(2).sortedCount, u32(c.n));
    }
    // An empty frame after a full one lets the array go and opens no list.
    const u32 used = gfxListBuffer().used;
    rqDrawLayer2();
    EXPECT_EQ(rqLayer(2).sort, nullptr);
    EXPECT_EQ(rqLayer(2).capacity, 0u);
    EXPECT_EQ(gfxListBuffer().used, used);
}

TEST_F(RenderQueue, AFreedEntryLeavesItsLayerAndMovingAnEntryKeepsTheLinks) {
    Entries es(4);
    for (int i = 0; i < 3; ++i) rqEnqueue(es.e[size_t(i)], 0, 0, f32(10 - i));
    // Entry 1 sits in the middle of the layer's list, so its neighbours must be joined when it
    // goes.
    rqEntryFree(es.e[1]);
    // Keeps the destructor from passing the same freed pointer again.
    es.e[1] = nullptr;
    // Entry 2 moves to layer 1; entry 3 goes on layer 4 and then on layer 0.
    rqEnqueue(es.e[2], 1, 0, 0.0f);
    rqEnqueue(es.e[3], 4, 0, 0.0f);
    // No pass runs between the two calls, so this one has to take the entry off layer 4 itself.
    rqEnqueue(es.e[3], 0, 0, 1.0f);
    EXPECT_EQ(rqLayer(0).count, 2u);
    EXPECT_EQ(rqLayer(4).count, 0u);
    gDrawn.clear();
    rqDrawLayer0();
    EXPECT_EQ(gDrawn, (std::vector<int>{0, 3}));
    gDrawn.clear();
    rqDrawLayer1();
    EXPECT_EQ(gDrawn, (std::vector<int>{2}));
    // Layer 4 is emptied by every frame-node pass: an entry filed there can later
    // join a drawn layer without another layer-4 append rewriting its links.
    rqEnqueue(es.e[0], 4, 0, 0.0f);
    rqRunFrameNodes();
    EXPECT_EQ(rqLayer(4).count, 0u);
    rqEnqueue(es.e[0], 0, 0, 0.0f);
    // If entry 0 still counted as the tail of layer 4, this append could link entry 2 behind it
    // and the layer 0 pass would draw both.
    rqEnqueue(es.e[2], 4, 0, 0.0f);
    gDrawn.clear();
    rqDrawLayer0();
    EXPECT_EQ(gDrawn, (std::vector<int>{0}));
}

// The object behind a frame node. The node's handle is kept in self because freeing needs it;
// spawn and freeSelf each act once and are then cleared.
struct NodeLog {
    int tag;
    std::vector<int>* log;
    FrameNode* self;
    NodeLog* spawn;   // appended by this node's callback
    bool freeSelf;
};
// Logs first, then appends, then frees, so a node that leaves in this pass is still counted in it.
// Touching n after the free is fine, as the test owns the object and the queue only the node.
void nodeUpdate(void* o) {
    auto* n = static_cast<NodeLog*>(o);
    n->log->push_back(n->tag);
    if (n->spawn) {
        n->spawn->self = rqAddFrameNode(n->spawn, nodeUpdate);
        n->spawn = nullptr;
    }
    if (n->freeSelf) {
        rqFreeFrameNode(n->self);
        n->self = nullptr;
        n->freeSelf = false;
    }
}

// Node 1 appends node 3 while node 2 is still to come, and node 2 frees itself. The walk must
// reach the new tail in the same pass and get past the freed node, giving 1, 2, 3 and then 1, 3.
TEST_F(RenderQueue, NodesAppendedOrFreedInTheirPassKeepTheWalk) {
    std::vector<int> log;
    NodeLog c{3, &log, nullptr, nullptr, false};
    NodeLog a{1, &log, nullptr, &c, false};
    NodeLog b{2, &log, nullptr, nullptr, true};
    a.self = rqAddFrameNode(&a, nodeUpdate);
    b.self = rqAddFrameNode(&b, nodeUpdate);
    EXPECT_EQ(rqAddFrameNode(nullptr, nodeUpdate), nullptr);
    EXPECT_EQ(rqAddFrameNode(&a, nullptr), nullptr);
    rqRunFrameNodes();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    log.clear();
    rqRunFrameNodes();
    EXPECT_EQ(log, (std::vector<int>{1, 3}));
    // Node 2 is already gone, and c.self was filled in by node 1's callback, so these two frees
    // empty the list.
    rqFreeFrameNode(a.self);
    rqFreeFrameNode(c.self);
    log.clear();
    rqRunFrameNodes();
    EXPECT_TRUE(log.empty());
}

TEST_F(RenderQueue, DepthMapClampsToNearAndFarAndMatchesTheViewRange) {
    rqUpdateScreen();
    const Screen2D& s = rqScreen();
    EXPECT_EQ(s.nearZ, 128);
    EXPECT_EQ(s.farZ, 200000 + 1024);
    // Both scissor ends are inclusive: 0 to 479 and 0 to 271 cover 480 x 272 pixels.
    EXPECT_EQ(s.regs[GS_SCISSOR].lo, 479u << 16);
    EXPECT_EQ(s.regs[GS_SCISSOR].hi, 271u << 16);
    // Depth is the negated z, as w shows below. The first z is nearer than 128 and the second
    // beyond 201024, so both are clamped.
    const f32 v[3][4] = {{0, 0, -65535, 0}, {-240, 136, 1e9f, 0}, {1.5f, 0, 1000, 0}};
    ScreenVertex out[3];
    rqTranslateVerts(out, v, nullptr, 3);
    EXPECT_NEAR(out[0].z, 65535, 1);   // zmax at N, in single precision
    EXPECT_EQ(out[0].w, 128);
    EXPECT_NEAR(out[1].z, 1, 1);
    EXPECT_EQ(out[1].w, 201024);
    EXPECT_EQ(out[0].x, 16 * 2048);
    EXPECT_EQ(out[1].x, 16 * (2048 - 240));
    EXPECT_EQ(out[1].y, 16 * (2048 + 136));
    // Coordinates are sixteenths of a pixel around 2048, so 1.5 pixels add 24.
    EXPECT_EQ(out[2].x, 16 * 2048 + 24);
    // Back to a top left origin: x is -240 + 240 = 0 and y is 136 + 136 = 272.
    EXPECT_EQ(rqGuX(out[1]), 0.0f);
    EXPECT_EQ(rqGuY(out[1]), 272.0f);
    f32 range[2];
    rqGetDepthRange(range);
    EXPECT_EQ(range[0], 128.0f);
    EXPECT_EQ(range[1], 201024.0f);
    // A near distance below 1 is held at 1.
    vwSetNearClip(0.25f);
    rqUpdateScreen();
    EXPECT_EQ(rqScreen().nearZ, 1);
}

TEST_F(RenderQueue, TransformTakesTheTranslateFormUnlessScaledInXyOrRotated) {
    rqUpdateScreen();
    const f32 v[1][4] = {{10, 0, 200, 0}};
    // Only z is scaled here. Without rotation that scale is ignored and w stays 200; with rotation
    // the full transform gives 200 * 5 = 1000.
    const f32 scale[4] = {1, 1, 5, 1}, noRot[3] = {0, 0, 0}, rot[3] = {0, 0, 0.5f};
    ScreenVertex out;
    rqTransformVerts(&out, v, nullptr, scale, noRot, 1);
    EXPECT_EQ(out.w, 200);
    rqTransformVerts(&out, v, nullptr, scale, rot, 1);
    EXPECT_EQ(out.w, 1000);
    // A positive z angle turns +x towards +y (clockwise on the screen).
    EXPECT_NEAR(f32(out.x) / 16.0f - 2048.0f, 10.0f * std::cos(0.5f), 0.07f);
    // The tolerance is just over one sixteenth of a pixel, the step of the stored coordinates.
    EXPECT_NEAR(f32(out.y) / 16.0f - 2048.0f, 10.0f * std::sin(0.5f), 0.07f);
    // Layout parts: x and y in 1/16 pixel.
    const s16 part[1][3] = {{160, -32, 500}};
    // x is 160 / 16 + 1 = 11 and y is -32 / 16 + 2 = 0.
    const f32 origin[4] = {1, 2, 0, 0};
    rqTranslateParts(&out, part, origin, 1);
    EXPECT_EQ(out.x, 16 * (2048 + 11));
    EXPECT_EQ(out.y, 16 * (2048 + 0));
    EXPECT_EQ(out.w, 500);
    // 4096 stands for 1.0, so u is 2048 / 4096 + 0.25 = 0.75.
    const s16 uv[1][2] = {{2048, 4096}};
    const f32 off[2] = {0.25f, 0};
    f32 uvOut[1][2];
    rqTransformUv(uvOut, uv, off, 1);
    EXPECT_EQ(uvOut[0][0], 0.75f);
    EXPECT_EQ(uvOut[0][1], 1.0f);
}

// A result of 1 means culled. The mirrored quad swaps left and right in each row, which reverses
// its winding, and the second argument chooses which winding is dropped.
TEST_F(RenderQueue, WindingTestCullsTheMirroredQuad) {
    auto sv = [](int x, int y) { return ScreenVertex{x * 16, y * 16, 0, 0}; };
    const ScreenVertex front[4] = {sv(0, 0), sv(10, 0), sv(0, 10), sv(10, 10)};
    const ScreenVertex mirrored[4] = {sv(10, 0), sv(0, 0), sv(10, 10), sv(0, 10)};
    EXPECT_EQ(txhWindingTest(front, 0), 0);
    EXPECT_EQ(txhWindingTest(mirrored, 0), 1);
    EXPECT_EQ(txhWindingTest(front, 1), 1);
    EXPECT_EQ(txhWindingTest(mirrored, 1), 0);
}

}  // namespace
