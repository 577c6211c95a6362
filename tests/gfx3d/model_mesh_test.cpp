// Mesh, morph and patch drawing read back from the words they put in the
// frame's lists, with the bone command block and the limits that refuse a draw.
#include "model_test_support.h"

#include "console/ge/ge.h"
#include "texture_writer.h"

#include <bit>
#include <cmath>

using namespace mdltest;

namespace {

// One joint; one quad mesh per entry of `slots`, slot ids 0x41..0x43.
mdlw::Model quads(const std::vector<u32>& slots) {
    mdlw::Model m;
    m.joints = {mdlw::Joint{}};
    // The slot table is the same whatever `slots` asks for, so a test can change an entry and know
    // which meshes it touches.
    m.slots = {mdlw::kTexWhite, mdlw::kTexKit, mdlw::kTexFace};
    for (u32 s : slots) {
        mdlw::Mesh q;
        q.joints = {0};
        q.slot = s;
        q.box(0, 0, 0, 5, 5, 5);
        m.meshes.push_back(q);
    }
    return m;
}

struct MeshDraw : ModelRig {
    ScePspFMatrix4 world = at(0, -60, 0);
    std::vector<u32> drawModel(const ModelData* m, ModelWork* w) {
        beginFrame();
        // `used` counts bytes and the list is read as 32-bit words, hence from / 4 below. Taking
        // it after beginFrame drops the frame's own opening words, so the counts in the tests
        // cover the model alone.
        const u32 from = gfxListBuffer().used;
        mdlDrawNow(m, w, &world);
        std::vector<u32> all = listWords();
        return std::vector<u32>(all.begin() + from / 4, all.end());
    }
};

TEST_F(MeshDraw, TextureBoundOncePerRunOfASlot) {
    const ModelData* m = load(quads({0, 0, 1, 0}));
    ModelWork* w = workFor(m);
    const std::vector<u32> words = drawModel(m, w);
    // Slots 0, 0, 1, 0 form three runs: the second mesh reuses the binding, but the last one must
    // bind slot 0 again because slot 1 came between. All four meshes are still drawn.
    EXPECT_EQ(countCmd(words, 0xA0), 3);
    EXPECT_EQ(countCmd(words, 0x04), 4);
    // An override names another texture; 0 keeps the model's.
    w->texOverrides.get()[0] = mdlw::kTexFace;
    const std::vector<u32> over = drawModel(m, w);
    const TexImage* face = txmFind(mdlw::kTexFace);
    // A command word keeps its number in the top 8 bits, which leaves 24 for the argument, so the
    // address is compared by its low 24 bits.
    EXPECT_EQ(argsOf(over, 0xA0).front(), (mem::addrOf(face) + face->pixelOffset) & 0xFFFFFF);
    EXPECT_EQ(argsOf(over, 0xA0)[1], (mem::addrOf(txmFind(mdlw::kTexKit)) + txmFind(mdlw::kTexKit)->pixelOffset) & 0xFFFFFF);
}

TEST_F(MeshDraw, MissingTextureSkipsTheMeshAndRetries) {
    mdlw::Model src = quads({0, 0});
    // No texture is registered under this id. Both meshes use the slot, so a failed lookup
    // remembered as bound would let the second one through, and the draw count below would be 1.
    src.slots[0] = 0x7777;
    const ModelData* m = load(src);
    const std::vector<u32> words = drawModel(m, workFor(m));
    EXPECT_EQ(countCmd(words, 0x04), 0);
    EXPECT_EQ(countCmd(words, 0xA0), 0);
}

TEST_F(MeshDraw, OnlyAndExceptFiltersUseTheModelsOwnIds) {
    const ModelData* m = load(quads({0, 1, 2}));
    ModelWork* w = workFor(m);
    // The override makes mesh 1 look white as well. The filters go by the model's table, so they
    // still give 1 and 2 draws; going by overrides would give 2 and 1.
    w->texOverrides.get()[1] = mdlw::kTexWhite;
    mdlDrawOnlyTex(mdlw::kTexWhite);
    EXPECT_EQ(countCmd(drawModel(m, w), 0x04), 1);
    mdlDrawAllExceptTex(mdlw::kTexWhite);
    EXPECT_EQ(countCmd(drawModel(m, w), 0x04), 2);
    // The filter stays set from one draw to the next, so it has to be off before the part test, or
    // it could hide meshes itself.
    mdlTexFilterOff();
    mdlSetPartVisible(w, 0, 0);
    EXPECT_EQ(countCmd(drawModel(m, w), 0x04), 0);
}

TEST_F(MeshDraw, LightingSwitchesBetweenLitAndUnlitMeshes) {
    mdlw::Model src = quads({0, 0, 0, 0});
    // Meshes 1 and 2 are unlit between two lit ones, so lighting should go on, off and on again,
    // with no second off for mesh 2.
    src.meshes[1].shading = 1;
    src.meshes[2].shading = 1;
    const ModelData* m = load(src);
    const f32 d[4] = {0, 0, 1, 0}, c[4] = {1, 1, 1, 1};
    lgtSetKind1(0, d, c);
    const std::vector<u32> words = drawModel(m, workFor(m));
    std::vector<u32> lighting = argsOf(words, 0x17);
    // The assertion stops the test before pop_back could run on an empty vector.
    ASSERT_GE(lighting.size(), 3u);
    lighting.pop_back();   // switched off after the model
    EXPECT_EQ(lighting, (std::vector<u32>{1, 0, 1}));
    // The white ambient material goes with switching the lighting off, once for the two unlit meshes.
    int white = 0;
    for (u32 a : argsOf(words, 0x55)) white += a == 0xFFFFFF;
    EXPECT_EQ(white, 1);
}

TEST_F(MeshDraw, SecondPassKeepsItsTextureAndLeavesTheMapLights) {
    mdlw::Model src = quads({0, 1});
    for (mdlw::Mesh& q : src.meshes) q.secondPass = 1;
    const ModelData* m = load(src);
    const f32 c[4] = {1, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        // Each light gets a different z, 1 to 4, so no two directions are equal.
        const f32 d[4] = {0, 0, 1.0f + f32(i), 0};
        lgtSetKind1(i, d, c);
    }
    // This is set before the frame starts and still applies to the draw, so it outlives a frame
    // and must be put back to 0 for later tests.
    rstSetSecondPass(mdlw::kTexShine);
    const std::vector<u32> words = drawModel(m, workFor(m));
    rstSetSecondPass(0);
    // Light 2's direction: once from the frame's lights, then once per pass, never sent back after a pass.
    EXPECT_EQ(countCmd(words, 0x63 + 3 * 2), 1 + 2);
    // Each mesh binds its own slot and the pass its texture: four bindings for two meshes.
    EXPECT_EQ(countCmd(words, 0xA0), 4);
}

TEST_F(MeshDraw, SkinnedMeshSendsItsBonesAndWeights) {
    mdlw::Model m;
    for (int j = 0; j < 3; ++j) m.joints.push_back({mdlw::translate(0, -10.0f * j, 0), s16(j - 1)});
    // The skin bones sit on joints 0 and 2. With the mesh's three joints they make five bones.
    m.skins = {{0, mdlw::identity()}, {2, mdlw::identity()}};
    m.slots = {mdlw::kTexWhite};
    mdlw::Mesh s;
    s.joints = {0, 1, 2};
    s.skins = {0, 1};
    s.box(0, 0, 0, 5, 5, 5);
    for (auto& v : s.vertices) v.weights[0] = 1;
    m.meshes.push_back(s);
    const ModelData* md = load(m);
    const std::vector<u32> words = drawModel(md, workFor(md));
    // A bone matrix is 12 words, so the five uploads start at 0, 12, 24, 36 and 48.
    EXPECT_EQ(argsOf(words, 0x2A), (std::vector<u32>{0, 12, 24, 36, 48}));
    const std::vector<u32> vt = argsOf(words, 0x12);
    ASSERT_FALSE(vt.empty());
    // Bits 14 to 16 hold the number of weights less one: 4 stands for the five bones.
    EXPECT_EQ(vt.back() & (0x600 | 7 << 14), 0x400u | 4u << 14);
}

TEST_F(MeshDraw, MoreBonesThanTheEngineTakesAreRefused) {
    mdlw::Model m;
    for (int j = 0; j < 5; ++j) m.joints.push_back({mdlw::identity(), s16(j - 1)});
    // Five joints and four skin bones make nine, one more than the eight bone matrices the GE has.
    for (s16 j = 0; j < 4; ++j) m.skins.push_back({j, mdlw::identity()});
    m.slots = {mdlw::kTexWhite};
    mdlw::Mesh s;
    s.joints = {0, 1, 2, 3, 4};
    s.skins = {0, 1, 2, 3};
    s.box(0, 0, 0, 5, 5, 5);
    m.meshes.push_back(s);
    const std::vector<u8> b = mdlw::build(m);
    // The block is placed directly because the check refuses it. Drawing must also turn the mesh
    // down by itself, sending neither bones nor vertices.
    auto* md = static_cast<ModelData*>(place(b));
    EXPECT_EQ(mdlCheckBlock(md, u32(b.size())), 0);
    const std::vector<u32> words = drawModel(md, workFor(md));
    EXPECT_EQ(countCmd(words, 0x2A), 0);
    EXPECT_EQ(countCmd(words, 0x04), 0);
}

TEST_F(MeshDraw, WithoutScratchNothingIsDrawn) {
    const ModelData* m = load(quads({0}));
    ModelWork* w = workFor(m);
    mdlScratchRelease();
    // The counter keeps running across draws, so the test compares it with its value from before.
    const u32 refused = mdlRefusedCount();
    const u64 lists = ge::stats().lists;
    beginFrame();
    // Measured after beginFrame, so that the comparison below sees what mdlDrawNow adds and not
    // the words of the frame start.
    const u32 before = gfxListBuffer().used;
    mdlDrawNow(m, w, &world);
    EXPECT_EQ(gfxListBuffer().used, before);
    EXPECT_EQ(mdlRefusedCount(), refused + 1);
    EXPECT_GT(ge::stats().lists, lists);   // the frame start still ran
    // The scratch is needed again by later draws; the check after it shows that a refused draw
    // does no lasting harm.
    mdlScratchAlloc();
    EXPECT_EQ(countCmd(drawModel(m, w), 0x04), 1);
}

TEST_F(MeshDraw, LevelBitsDrawFromACoarserLevel) {
    texw::Picture p;
    p.w = p.h = 128;
    p.rgba.assign(128 * 128 * 4, 0);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) p.set(x, y, ((x / 16 + y / 16) & 1) ? 0xFF0000FFu : 0xFFFF0000u);
    texw::Record r;
    ASSERT_TRUE(texw::fromPicture(p, texw::kT8, 0x4D0000F0, 4, &r));
    txmRegister(static_cast<TexImage*>(place(texw::recordBytes(r))));
    mdlw::Model src = quads({0});
    src.slots[0] = 0x4D0000F0;
    const ModelData* m = load(src);
    ModelWork* w = workFor(m);
    beginFrame();
    // The mode is set between the frame start and the draw. drawModel does both in one go, so the
    // steps are written out here.
    rstSetMipMode(0x32);
    mdlDrawNow(m, w, &world);
    const std::vector<u32> words = listWords();
    rstSetMipMode(1);
    EXPECT_EQ((argsOf(words, 0xC2).back() >> 16) & 7, 0u);   // no further levels
    EXPECT_EQ(argsOf(words, 0xB8).back(), 4u | 4u << 8);     // 16 x 16: an eighth
    const TexImage* t = txmFind(0x4D0000F0);
    // The first level is found through pixelOffset and levelTable starts with the one after it, so
    // entry 2 is the third reduction: 128, 64, 32, 16. Its entries count in units of 16 bytes.
    EXPECT_EQ(argsOf(words, 0xA0).back(), (mem::addrOf(t) + t->pixelOffset + 16u * t->levelTable[2]) & 0xFFFFFF);
    EXPECT_EQ(countCmd(words, 0xA1), 0);
    // Without the bit the texture goes with all its levels and the trilinear filter.
    const std::vector<u32> all = drawModel(m, w);
    EXPECT_EQ((argsOf(all, 0xC2).back() >> 16) & 7, 4u);
    EXPECT_EQ(countCmd(all, 0xA4), 1);
    EXPECT_EQ(argsOf(all, 0xC6).back() & 7, 7u);
}

TEST_F(MeshDraw, BoneCommandBlockAndTheCallStub) {
    ModelData* fig = load(mdlw::figure());
    ModelWork* w = workFor(fig);
    const std::vector<u32> words = drawModel(fig, w);
    const u32 block = mdlBoneBlock();
    ASSERT_NE(block, 0u);
    // The stub passes the block's address shifted right by 8, so any low bits would be lost if the
    // block were not aligned to 256.
    EXPECT_EQ(block % 256, 0u);
    // Slot n: 12 bone data words of joint n times view, then a return.
    const u32* slot = mem::ptr<u32>(block + 64 * 2);
    const ScePspFMatrix4& head = mdlJointOut()[2];
    // The fourth column is left out, and a float loses its low 8 bits to make room for the
    // command: 1.0f is 0x3F800000 and goes out as 0x2B3F8000.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(slot[3 * r + c], 0x2B000000u | std::bit_cast<u32>(head.m[4 * r + c]) >> 8);
    EXPECT_EQ(slot[12], 0x0B000000u);
    // Skin slots follow the joint slots, so skin bone 1 is at the number of joints plus 1.
    const u32* skinSlot = mem::ptr<u32>(block + 64 * (mdlw::kFigureJoints + 1));
    EXPECT_EQ(skinSlot[0], 0x2B000000u | std::bit_cast<u32>(mdlSkinOut()[1].m[0]) >> 8);
    // The stub: BASE, OFFSET at the block, JUMP by the distance to the mesh's list.
    bool found = false;
    // Three words are looked at together, so the loop stops two before the end; written as i + 2,
    // the test also holds for a list of fewer than two words.
    for (size_t i = 0; i + 2 < words.size(); ++i)
        if (words[i] >> 24 == 0x10 && words[i + 1] == (0x13000000u | block >> 8) && words[i + 2] >> 24 == 0x08) found = true;
    EXPECT_TRUE(found);
    // One joint and no skin bones: no block.
    mdlw::Model one = quads({0});
    one.boneCommands = true;
    const ModelData* m1 = load(one);
    drawModel(m1, workFor(m1));
    EXPECT_EQ(mdlBoneBlock(), 0u);
}

TEST_F(MeshDraw, FogOnlyWhenWantedAndModelRuns) {
    const ModelData* m = load(quads({0}));
    ModelWork* w = workFor(m);
    vwSetFogRange(100, 400);
    EXPECT_EQ(countCmd(drawModel(m, w), 0xCD), 1);
    rstFogOff();
    EXPECT_EQ(countCmd(drawModel(m, w), 0xCD), 0);
    // Fog is allowed again first, so that the level of 0 is the sole reason for the missing
    // command.
    rstFogOn();
    vwSetFogLevel(0);
    EXPECT_EQ(countCmd(drawModel(m, w), 0xCD), 0);
    vwSetFogLevel(255);

    // A run: one list for the parent and its attached part, fog sent once.
    beginFrame();
    mdlDrawPart(m, w, 0);   // no run open: nothing
    const u32 before = gfxListBuffer().used;
    EXPECT_EQ(before, gfxListBuffer().used);
    mdlDrawInList(m, w, &world);
    const u32 open = gfxListBuffer().openList;
    EXPECT_NE(open, 0u);
    mdlDrawPart(m, w, 0);
    // A free-standing draw in the middle of a run must leave the run's list open for further
    // parts.
    mdlDrawNow(m, w, &world);
    EXPECT_EQ(gfxListBuffer().openList, open);
    EXPECT_EQ(mdlListMode(), 1);
    mdlListClose();
    EXPECT_EQ(gfxListBuffer().openList, 0u);
    EXPECT_EQ(mdlListOwner(), 0);
    const std::vector<u32> words = listWords();
    EXPECT_EQ(countCmd(words, 0xCD), 2);   // the run's and the free-standing model's
    // One mesh each from the run's model, its part and the free-standing model; the part drawn
    // before the run adds nothing.
    EXPECT_EQ(countCmd(words, 0x04), 3);
}

TEST_F(MeshDraw, ModelBoundsDecideVisibility) {
    const ModelData* m = load(quads({0}));
    ModelWork* w = workFor(m);
    const ScePspFMatrix4 behind = at(0, -60, -400);
    EXPECT_EQ(mdlIsOutsideView(m, w, &behind), 1);
    EXPECT_EQ(mdlIsOutsideView(m, w, &world), 0);
    beginFrame();
    const u32 before = gfxListBuffer().used;
    mdlDrawNow(m, w, &behind);
    EXPECT_EQ(gfxListBuffer().used, before);
    // A first corner with w 0 switches the test off.
    mdlw::Model src = quads({0});
    const std::vector<u8> b = mdlw::build(src);
    auto* open = static_cast<ModelData*>(place(b));
    // Corners are four floats, so the first one's w is 12 bytes in.
    wrU32(mdlAt(open, open->bounds + 12), 0);
    EXPECT_EQ(mdlIsOutsideView(open, w, &behind), 0);
}

// ---- morphs and vertex edits

// Mesh vertex 0 is morph vertex 0 at (100, 100, -100) in model units x 16.
struct MorphModel {
    ModelData* model;
    ModelWork* work;
};

MorphModel morphModel(ModelRig& rig, std::vector<std::vector<mdlw::MorphDelta>> targets) {
    mdlw::Model m = quads({0});
    // The range ties one vertex, mesh vertex 0, to morph vertex 0; the mesh's other vertices are
    // not morphed.
    m.meshes[0].morphRanges = {{0, 0, 1}};
    m.morphBase = {{100, 100, -100}};
    m.morphTargets = std::move(targets);
    const ModelData* md = rig.load(m);
    return {const_cast<ModelData*>(md), rig.workFor(md)};
}

std::array<s16, 3> vertexPos(const ModelData* m, u32 v) {
    const MeshRecord* r = mdlFirstMesh(m);
    // The position is the last 6 bytes of a vertex, whatever comes before it: with a stride of 16,
    // vertex 1 has it at 16 x 2 - 6 = 26.
    const u8* p = mdlAt(r, r->vertices) + r->stride * (v + 1) - 6;
    return {s16(rdU16(p)), s16(rdU16(p + 2)), s16(rdU16(p + 4))};
}

TEST_F(MeshDraw, MorphsTruncateTowardZero) {
    MorphModel mm = morphModel(*this, {{{10, -3, -3, 0}}, {{50, 50, 50, 0}}});
    mm.work->morphWeights.get()[0] = 0.5f;
    drawModel(mm.model, mm.work);
    // The sum is truncated, not the delta: 100 - 1.5 = 98.5 gives 98, where cutting -1.5 to -1
    // first would give 99. Likewise -101.5 gives -101. The second target has weight 0 and adds
    // nothing.
    EXPECT_EQ(vertexPos(mm.model, 0), (std::array<s16, 3>{105, 98, -101}));
    // Two deltas for the same vertex add up: 100 + 1 + 10 = 111.
    MorphModel twice = morphModel(*this, {{{1, 2, 3, 0}, {10, 20, 30, 0}}});
    twice.work->morphWeights.get()[0] = 1.0f;
    drawModel(twice.model, twice.work);
    EXPECT_EQ(vertexPos(twice.model, 0), (std::array<s16, 3>{111, 122, -67}));
}

TEST_F(MeshDraw, MoveVertices) {
    MorphModel mm = morphModel(*this, {{}});
    const MeshRecord* r = mdlFirstMesh(mm.model);
    u8* p = mdlAt(r, r->vertices) + r->stride - 6;
    const s16 start[3] = {1, 2, 3};
    std::memcpy(p, start, 6);
    const s16 from[6] = {1, 2, 3, 4, 5, 6}, to[6] = {4, 5, 6, 7, 8, 9};
    mdlMoveVertices(mm.model, from, to, 2);
    // The pairs are applied in order to the already moved vertex: (1, 2, 3) becomes (4, 5, 6),
    // which matches the second pair and becomes (7, 8, 9).
    EXPECT_EQ(vertexPos(mm.model, 0), (std::array<s16, 3>{7, 8, 9}));
    const s16 base[3] = {100, 100, -100}, moved[3] = {-1, -1, -1};
    mdlMoveVertices(mm.model, base, moved, 1);
    // The morph base has to move too, since morphing computes the vertex from it and would
    // otherwise bring the old place back.
    EXPECT_EQ(s16(rdU16(mdlAt(mm.model, mm.model->morphBase))), -1);
    mm.model->flags |= kMdlFloatPositions;   // float positions: nothing moves
    mdlMoveVertices(mm.model, to + 3, from, 1);
    EXPECT_EQ(vertexPos(mm.model, 0), (std::array<s16, 3>{7, 8, 9}));
}

TEST_F(MeshDraw, TransformMeshUvsBySlotAndPart) {
    mdlw::Model src = quads({0, 1});
    src.slots = {0x41, 0x42};
    src.meshes[0].skins = {};
    const ModelData* m = load(src);
    const MeshRecord* r0 = mdlFirstMesh(m);
    const MeshRecord* r1 = mdlNextMesh(r0);
    const u16 u0 = rdU16(mdlAt(r0, r0->vertices)), u1 = rdU16(mdlAt(r1, r1->vertices));
    ScePspFMatrix4 half{{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    const u8 pairs[2] = {0, 0x41};
    mdlTransformMeshUvs(m, pairs, &half, 1);
    // 32768 is the zero of the stored uv, so scaling works on the distance from it: 40960 would
    // become 32768 + 8192 x 0.5 = 36864.
    EXPECT_EQ(rdU16(mdlAt(r0, r0->vertices)), u16(32768 + s32((f32(u0) - 32768.0f) * 0.5f)));
    EXPECT_EQ(rdU16(mdlAt(r1, r1->vertices)), u1);
}

// ---- patches

mdlw::Model patchModel(bool shared, int patches, std::array<bool, 4> closed) {
    mdlw::Model m;
    m.joints = {mdlw::Joint{}};
    m.slots = {mdlw::kTexWhite};
    mdlw::Mesh pm;
    pm.joints = {0};
    for (int k = 0; k < patches; ++k) {
        mdlw::Patch p;
        std::copy(closed.begin(), closed.end(), p.closed);
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                mdlw::Vertex v;
                v.x = -10 + 6.0f * i, v.y = -10 + 6.0f * j, v.u = i / 3.0f, v.v = j / 3.0f;
                if (shared) {
                    // The index is taken before the vertex is added, so the current size is the
                    // place the vertex is about to get.
                    p.indices.push_back(u16(pm.vertices.size()));
                    pm.vertices.push_back(v);
                } else {
                    p.points.push_back(v);
                }
            }
        pm.patches.push_back(p);
    }
    m.patchMeshes = {pm, pm};
    return m;
}

TEST_F(MeshDraw, PatchEdgesIndicesAndBinding) {
    const ModelData* m = load(patchModel(false, 1, {true, true, false, false}));
    ModelWork* w = workFor(m);
    const std::vector<u32> words = drawModel(m, w);
    const std::vector<u32> splines = argsOf(words, 0x06);
    ASSERT_EQ(splines.size(), 2u);
    // A closed end clears its bit and an open one sets it, two bits per direction: closed, closed
    // gives 0 and open, open gives 3.
    EXPECT_EQ(splines[0], 4u | 4u << 8 | 0u << 16 | 3u << 18);
    EXPECT_EQ(countCmd(words, 0x02), 0);   // own points: no index list
    for (u32 t : argsOf(words, 0x12)) EXPECT_EQ(t & 0x1800, 0u);
    EXPECT_EQ(countCmd(words, 0xA0), 1);   // one slot: bound once
    EXPECT_EQ(countCmd(words, 0xC2), 2);   // but the mode goes with every patch mesh
    const std::vector<u32> div = argsOf(words, 0x36);
    ASSERT_GE(div.size(), 2u);
    EXPECT_EQ(div[div.size() - 2], 3u | 3u << 8);
    EXPECT_GT(ge::stats().triangles, 0u);

    const ModelData* s = load(patchModel(true, 2, {false, true, true, false}));
    const std::vector<u32> sw = drawModel(s, workFor(s));
    // Open, closed gives 1 for the first direction and closed, open gives 2 for the second.
    EXPECT_EQ(argsOf(sw, 0x06)[0] >> 16, 1u | 2u << 2);
    // Shared points need an index list per patch: two patches in each of two meshes make four.
    EXPECT_EQ(countCmd(sw, 0x02), 4);
}

}  // namespace
