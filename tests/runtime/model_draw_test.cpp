// The model drawing state and primitives: held state, the refused mesh forms,
// the size functions against the bytes a draw takes, depth clamping, and GE
// pixel probes of a drawn mesh block and shape.
#include "runtime/model_draw.h"

#include "console/ge_test_support.h"
#include "gfx3d/view.h"
#include "runtime/scene_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using getest::Rgb;
constexpr u32 kModel = 0x09300000;  // model data

const f32 kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct ModelDraw : ::testing::Test {
    u32 next = kModel;
    void SetUp() override {
        getest::freshConsole();
        vwInit();
        vwSetViewMatrix(reinterpret_cast<const ScePspFMatrix4*>(kIdentity));
        mdrResetState();
    }
    // Copies bytes into console memory; their address.
    template <typename T>
    u32 put(const std::vector<T>& items) {
        const u32 at = next;
        std::memcpy(mem::ptr<void>(at), items.data(), items.size() * sizeof(T));
        next += u32((items.size() * sizeof(T) + 15) & ~size_t(15));
        return at;
    }
    // The screen-space state the probes draw in: identity projection, view and
    // model, so x and y in -1..1 cover the screen.
    static void screenSpace() {
        ScePspFMatrix4 id;
        std::memcpy(id.m, kIdentity, sizeof id.m);
        sceGuSetMatrix(GU_PROJECTION, &id);
        sceGuSetMatrix(GU_VIEW, &id);
        sceGuDisable(GU_DEPTH_TEST);
        sceGuDisable(GU_TEXTURE_2D);
    }
    // Bytes of list memory a call takes.
    template <typename F>
    static u32 listBytes(F draw) {
        u32 used = 0;
        getest::runList([&] {
            const u8* before = static_cast<u8*>(sceGuGetMemory(4)) + 4;
            draw();
            const u8* after = static_cast<u8*>(sceGuGetMemory(4));
            used = u32(after - before) - 8;  // the second probe's jump over itself
        });
        return used;
    }
};

TEST_F(ModelDraw, HeldStateSetters) {
    EXPECT_EQ(mdrState().test[0], 0x50003u);
    EXPECT_EQ(mdrState().alpha[0], 0x44u);
    mdrSetDepthTest(0xFFFFFFFF);
    EXPECT_EQ(mdrState().test[0], 0x70003u);
    mdrSetAlphaTest(0x123);
    EXPECT_EQ(mdrState().test[0], 0x70123u);
    mdrNoAlphaTest();
    EXPECT_EQ(mdrState().test[0], 0x71001u);
    mdrResetState();
    mdrSetAlphaTest(0xFFFFFFFF);
    mdrSetDepthTest(0);
    EXPECT_EQ(mdrState().test[0], 0x3FFFu);
    mdrNoTests();
    EXPECT_EQ(mdrState().test[0], 0x31001u);
    mdrSetBlend(0x42, 0x80);
    EXPECT_EQ(mdrState().alpha[1], 0x80u);
    // After a reset and an apply, culling is off and front faces are clockwise.
    mdrResetState();
    mdrSetCull(1);
    getest::runList([] { mdrApplyState(); });
    EXPECT_EQ(sceGuGetStatus(GU_CULL_FACE), 1);
    mdrResetState();
    getest::runList([] { mdrApplyState(); });
    EXPECT_EQ(sceGuGetStatus(GU_CULL_FACE), 0);
}

TEST_F(ModelDraw, MeshFormsCountsAndSizes) {
    std::vector<u16> idx = {0, 9, 3, 1, 2, 4, 5};
    const u32 idxAt = put(idx);
    std::vector<MeshVertex> verts(12, MeshVertex{0, 0, 0, 255, 255, 255, 255, 0, 0});
    const u32 vAt = put(verts);
    struct { u16 flags, count; bool indexed; u32 vertices, size; } cases[] = {
        {4 | MESH_STRIP, 2, false, 0, 0},   // quads take no strip
        {4 | MESH_FAN, 2, false, 0, 0},
        {2 | MESH_FAN, 2, false, 0, 0},     // lines take no fan
        {1, 2, false, 0, 0},
        {5, 1, false, 0, 0},
        {3 | MESH_STRIP, 5, false, 7, 52 + 12 * 7 + 8 + 8 + 20 + 16},
        {3 | MESH_STRIP, 5, true, 10, 52 + 16 + 8 + 12 * 10 + 8 + 8 + 20 + 24},  // up to the largest index + 1
        {3 | MESH_FAN | MESH_UV | MESH_COLOURS, 2, false, 4, 52 + 24 * 4 + 8 + 4 + 16},
        {2 | MESH_STRIP, 3, false, 4, 52 + 12 * 4 + 8 + 8 + 20 + 16},
        {2, 2, false, 4, 52 + 12 * 4 + 8 + 8 + 20 + 16},
        {4 | MESH_REVERSED | MESH_UV, 3, false, 12, 52 + 20 * 12 + 8 + 8 + 20 + 16 * 3},
    };
    for (auto& c : cases) {
        MeshBlock b{c.flags, c.count, {200, 0, 0, 255}, vAt, c.indexed ? idxAt : 0};
        EXPECT_EQ(mdrMeshVertexCount(&b), c.vertices) << std::hex << c.flags;
        EXPECT_EQ(mdrMeshSize(&b), c.size) << std::hex << c.flags;
        // The size reserves what the draw takes; a refused form takes nothing.
        const u32 used = listBytes([&] { mdrDrawMesh(&b); });
        EXPECT_LE(used, c.size) << std::hex << c.flags;
        if (!c.size) {
            EXPECT_EQ(used, 0u);
        }
    }
    // Vertices outside console memory: not drawn.
    MeshBlock wild{3, 1, {}, 0x7FFFFFF0, 0};
    EXPECT_EQ(listBytes([&] { mdrDrawMesh(&wild); }), 0u);

    // A set with one part of four corners.
    std::vector<MeshPart> parts = {{0, 4}, {-1, 0}};
    std::vector<MeshCorner> corners = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
    std::vector<u8> positions(4 * kMeshPositionSize, 0);
    MeshSet set{0, {0, 200, 0, 255}, put(positions), put(corners), put(parts)};
    EXPECT_EQ(mdrMeshSetSize(&set), 184u);
    EXPECT_LE(listBytes([&] { mdrDrawMeshSet(&set); }), 184u);
}

// A batch of quads goes to the GE as one primitive, and gives the frame of the same quads drawn one block (one strip)
// each, byte for byte: overlapping, blended, smooth-coloured, half of them wound the other way under culling,
// without indices and with them (in another order).
TEST_F(ModelDraw, QuadsAsOneListDrawTheFrameOfAStripEach) {
    constexpr u16 kQuads = 40;
    std::vector<MeshVertex> verts;
    for (int q = 0; q < kQuads; ++q) {
        const f32 x = -0.9f + 0.042f * f32(q), y = -0.6f + 0.03f * f32(q % 9), w = 0.3f + 0.01f * f32(q % 5), h = 0.5f;
        const bool back = q % 2;
        const f32 cx[4] = {x, x + w, x, x + w}, cy[4] = {y, y, back ? y - h : y + h, back ? y - h : y + h};
        for (int k = 0; k < 4; ++k)
            verts.push_back({cx[k] + 0.05f * f32(k == 3), cy[k], 0, u8(40 * k + 3 * q), u8(255 - 5 * q), u8(60 * k), u8(90 + 4 * q + 20 * k), 0, 0});
    }
    std::vector<u16> order;
    for (int q = 0; q < kQuads; ++q)
        for (int k = 0; k < 4; ++k) order.push_back(u16(4 * ((q * 7) % kQuads) + k));
    const u32 vAt = put(verts), iAt = put(order);
    auto frame = [&](const std::vector<MeshBlock>& blocks) {
        getest::runList([&] {
            sceGuClearColor(0xFF203040);
            sceGuClear(GU_COLOR_BUFFER_BIT);
            screenSpace();
            mdrSetCull(1);
            mdrApplyState();
            sceGuEnable(GU_BLEND);
            sceGuBlendFunc(0, 2, 3, 0, 0);
            for (const MeshBlock& b : blocks) mdrDrawMesh(&b);
        });
        const u8* fb = mem::ptr<u8>(getest::kFrame);
        return std::vector<u8>(fb, fb + 512 * 272 * 2);
    };
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "in order");
        const MeshBlock all{u16(4 | MESH_COLOURS), kQuads, {255, 255, 255, 255}, vAt, indexed ? iAt : 0};
        std::vector<MeshBlock> each;
        for (u32 q = 0; q < kQuads; ++q)
            each.push_back({u16(4 | MESH_COLOURS), 1, {255, 255, 255, 255}, indexed ? vAt : u32(vAt + 4 * q * sizeof(MeshVertex)),
                            indexed ? u32(iAt + 8 * q) : 0});
        ge::clearStats();
        const std::vector<u8> one = frame({all});
        const u64 primitives = ge::stats().primitives;
        ge::clearStats();
        const std::vector<u8> strips = frame(each);
        EXPECT_GT(ge::stats().primitives, primitives + kQuads - 2);
        EXPECT_GT(ge::stats().triangles, u64(kQuads / 2));   // culling kept some out, not all
        EXPECT_TRUE(one == strips);
        EXPECT_LE(listBytes([&] { mdrDrawMesh(&all); }), mdrMeshSize(&all));
    }
    mdrSetCull(0);
}

TEST_F(ModelDraw, RectangleDepthIsClampedToSixteenBits) {
    struct { f32 depth; u16 z; } cases[] = {{-3.0f, 0}, {7.9f, 7}, {1234.0f, 1234}, {1e9f, 65535}};
    const u8 white[4] = {255, 255, 255, 255};
    for (auto c : cases) {
        getest::runList([&] {
            sceGuClearDepth(999);
            sceGuClear(GU_DEPTH_BUFFER_BIT | GU_COLOR_BUFFER_BIT);
            sceGuEnable(GU_DEPTH_TEST);
            sceGuDepthFunc(1);  // always
            sceGuDepthMask(0);
            const s32 x[4] = {10, 10, 20, 20}, y[4] = {10, 20, 10, 20};
            mdrDrawRect(x, y, white, c.depth);
        });
        EXPECT_EQ(getest::depthAt(15, 15), c.z) << c.depth;
        EXPECT_RGB(15, 15, (Rgb{255, 255, 255}), 8);
        EXPECT_EQ(getest::depthAt(25, 25), 999);
    }
    const u8 blue[4] = {0, 0, 255, 255};
    getest::runList([&] { mdrFillScreen(blue, 0); });
    EXPECT_RGB(0, 0, (Rgb{0, 0, 255}), 8);
    EXPECT_RGB(479, 271, (Rgb{0, 0, 255}), 8);
}

TEST_F(ModelDraw, MeshBlockAndShapeReachThePixels) {
    // A flat red triangle over the screen's centre, drawn with indices.
    std::vector<MeshVertex> tri = {{-0.5f, -0.5f, 0, 0, 0, 0, 0, 0, 0},
                                   {0.5f, -0.5f, 0, 0, 0, 0, 0, 0, 0},
                                   {0.0f, 0.5f, 0, 0, 0, 0, 0, 0, 0}};
    std::vector<u16> order = {0, 1, 2};
    MeshBlock b{3, 1, {255, 0, 0, 255}, put(tri), put(order)};
    getest::runList([&] {
        screenSpace();
        mdrDrawMesh(&b);
    });
    EXPECT_RGB(240, 136, (Rgb{255, 0, 0}), 8);   // inside
    EXPECT_RGB(240, 30, (Rgb{0, 0, 0}), 8);      // above its tip
    EXPECT_RGB(100, 200, (Rgb{0, 0, 0}), 8);     // beside its base
    // Scale selector 2 shrinks the model: the same block covers less.
    mdrSetWorldScale(2);
    getest::freshConsole();  // memory is cleared: the model data again
    next = kModel;
    b.vertices = put(tri);
    b.indices = put(order);
    getest::runList([&] {
        screenSpace();
        mdrDrawMesh(&b);
    });
    EXPECT_RGB(240, 140, (Rgb{255, 0, 0}), 8);
    EXPECT_RGB(240, 110, (Rgb{0, 0, 0}), 8);     // a fifth of the height: above it now
    mdrSetWorldScale(0);

    // A shape at (0.5, 0.5) of 0.4 x 0.4: green in corner 0, blue in the rest.
    std::vector<f32> uv = {0, 0, 1, 0, 1, 1, 0, 1};
    std::vector<u8> colours = {0, 255, 0, 255, 0, 0, 255, 255};
    getest::freshConsole();
    next = kModel;
    ShapeRecord s{{0.5f, 0.5f, 0.0f}, 0.4f, 0.4f, put(uv), 4, put(colours)};
    getest::runList([&] {
        screenSpace();
        mdrDrawShape(&s);
    });
    // x 0.3..0.7 -> 312..408, y 0.3..0.7 -> 95..41 on the screen.
    const Rgb mid = getest::pixel(360, 68);
    EXPECT_GT(mid.b, 60);
    EXPECT_GT(mid.g, 10);
    EXPECT_RGB(405, 44, (Rgb{0, 0, 255}), 40);   // corner 2, far from corner 0
    EXPECT_RGB(300, 68, (Rgb{0, 0, 0}), 8);      // left of it
    EXPECT_RGB(360, 110, (Rgb{0, 0, 0}), 8);     // below it
}

TEST_F(ModelDraw, ListOpensWithTheSceneFog) {
    fogSetColor(10, 20, 30);
    fogSetLevel(200);
    fogSetRange(100, 4000);
    fogApply();
    getest::runList([] { mdrBeginList(0); });
    EXPECT_EQ(sceGuGetStatus(GU_FOG), 1);
    getest::runList([] { mdrEndList(); });
    EXPECT_EQ(sceGuGetStatus(GU_FOG), 0);
    fogDisable();
    getest::runList([] { mdrBeginList(0); });
    EXPECT_EQ(sceGuGetStatus(GU_FOG), 0);
}

}  // namespace
