// A character's own looks: the textures by id and their restore after a lend,
// the skin, head and boot palettes, the binding steps, the body shape, the
// placement of the frame task, the expressions and the product's title.
#include "character_samples.h"
#include "character_tables.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/curve_player.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/texture_manager.h"
#include "gfx3d/volatile_memory.h"
#include "model_writer.h"
#include "packed_writer.h"
#include "players/body_shape.h"
#include "players/character.h"
#include "players/character_kinds.h"
#include "players/character_light.h"
#include "players/character_palettes.h"
#include "players/character_pools.h"
#include "players/character_record.h"
#include "players/character_textures.h"
#include "players/colour_blocks.h"
#include "players/expressions.h"
#include "players/extra_pose.h"
#include "players/kit_cache_calls.h"
#include "players/product_text.h"
#include "players/shared_data.h"
#include "players/texture_binding.h"
#include "program/hooks.h"
#include "runtime/file_loader.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/settings.h"
#include "runtime/system.h"
#include "support/character_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Each test works on a rig with the character textures already made by chrCreateTextures, so
// txmFind can reach them by id, and on one shared kit model for all part slots.
class CharacterLook : public ::testing::Test {
protected:
    const ModelData* kit = nullptr;
    void SetUp() override {
        rig::bootCharacters();
        mdiInit();
        crvResetPool();
        chrCreateTextures();
        const std::vector<u8> m = mdlw::build(chrw::kitPart(0, 0, 42));
        u8* at = static_cast<u8*>(memAllocAlignedAny(64, u32(m.size())));
        std::memcpy(at, m.data(), m.size());
        kit = reinterpret_cast<const ModelData*>(at);
        ASSERT_TRUE(mdlCheckBlock(const_cast<ModelData*>(kit), u32(m.size())));
    }
    void TearDown() override {
        chrResetList();
        chrResetLighting();   // a light set applied by a test lives on its stack
        rig::haltCharacters();
    }
    // A source palette: every entry the colour of the id, unless given.
    static TexImage* source(u32 id, Rgb rgb, u8 alpha = 255) {
        // All 256 four-byte entries get one colour before the image is registered; from then on
        // the code under test can find it by id.
        TexImage* t = txmCreate(nullptr, id, kTexKindT8, 8, 8);
        for (int i = 0; i < 256; ++i) {
            u8* e = txmClutEntry(t, i);
            e[0] = u8(rgb.r), e[1] = u8(rgb.g), e[2] = u8(rgb.b), e[3] = alpha;
        }
        EXPECT_EQ(txmRegister(t), 0);
        return t;
    }
    // Gives neighbouring ids different colours, so a wrong source shows: 1103 gives (79, 41, 3)
    // and 1104 gives (80, 48, 16).
    static Rgb family(u32 id) { return {int(id % 256), int((id * 7) % 256), int((id * 13) % 256)}; }
    static Rgb entry(u32 id, int i) {
        const u8* e = txmClutEntry(txmFind(id), i);
        return {e[0], e[1], e[2]};
    }
    // A character of kind 1 with six part slots of the kit part, three morph slots, two extras.
    CharacterRecord* player(u32 index) {
        // The record's instance is destroyed before it is replaced; the counts 2, 6, 3, 2, 2 are
        // those of the kind 1 descriptor.
        CharacterRecord* c = chrCreate(index);
        c->kind = 1;
        mdiDestroy(c->instance.get());
        ModelInstance* in = mdiCreate(2, 6, 3, 2, 2);
        for (int i = 0; i < 6; ++i) mdiSetPart(in, i, kit);
        c->instance.set(in);
        c->modelState = 2;
        return c;
    }
    static ModelWork* work(CharacterRecord* c, int slot) { return c->instance->parts.get()[slot].work.get(); }
    // The override arrays start at id 100, so id 106 is entry 6; an id below 100 would fall
    // outside the array.
    static u32 tex(CharacterRecord* c, int slot, u32 id) { return work(c, slot)->texOverrides.get()[id - 100]; }
    static u32 pal(CharacterRecord* c, int slot, u32 id) { return work(c, slot)->paletteOverrides.get()[id - 100]; }
    static int uvOn(CharacterRecord* c, int slot, u32 id) { return mdlSlotUvOn(work(c, slot), int(id - 100)); }
    static std::pair<f32, f32> uvOffset(CharacterRecord* c, int slot, u32 id) {
        const ScePspFMatrix4* m = mdlSlotUvMatrix(work(c, slot), int(id - 100));
        return {m->m[12], m->m[13]};
    }
    // The tables file 0x118ab installed with the given body shape member.
    static void installShape(const std::vector<u8>& shape) {
        const std::vector<u8> file = chrw::shapeAndLightFile(shape);
        u8* block = static_cast<u8*>(memAllocAny(u32(file.size())));
        std::memcpy(block, file.data(), file.size());
        auto* e = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_C));
        chrSharedTableDone(e, mem::addrOf(block), u32(file.size()));
        ASSERT_NE(chrBodyShapeTable(nullptr), 0u);
    }
};

TEST_F(CharacterLook, TexturesAreMadeByIdAndGetTheirHeadersBackAfterALend) {
    const TexImage* numbers = txmFind(9489);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->format, 4);
    EXPECT_EQ(numbers->width, 256);
    EXPECT_EQ(numbers->height, 128);
    EXPECT_EQ(numbers->clutOffset, 0);
    const TexImage* skin = txmFind(9150 + 26);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->width, 0);
    EXPECT_NE(txmGetClut(skin), nullptr);
    EXPECT_EQ(skin->pixelBytes16, 0u);
    // the slot palettes lie slot by slot: 9490, 9500, 9600, 9340 of a slot together
    EXPECT_EQ(reinterpret_cast<const u8*>(txmFind(9500)) - reinterpret_cast<const u8*>(txmFind(9490)),
              reinterpret_cast<const u8*>(txmFind(9340)) - reinterpret_cast<const u8*>(txmFind(9600)));
    // Slot 0's last palette lies before slot 1's first, so a slot's four palettes are not mixed
    // with the next slot's.
    EXPECT_LT(txmFind(9340), txmFind(9491));
    for (u32 id : {9250u, 9400u, 9423u, 9377u}) EXPECT_EQ(txmFind(id), nullptr) << id;

    TexImage* kitFull = txmFind(4000);
    // A mark in a kit texture's pixels: it must still be 77 at the end, which shows that the
    // restore does not rebuild these pixels.
    txmGetPixels(kitFull)[100] = 77;
    // the VRAM is overwritten while the system utility runs, the volatile block returns cleared
    TexImage* skinIndex = txmFind(117);
    // Wipes the first 128 bytes, header included, so that a header found afterwards can only come
    // from the release and acquire that follow.
    std::memset(skinIndex, 0, 128);
    gfxVolatileRelease(1);
    gfxVolatileAcquire();
    // The image keeps its address, so a pointer taken before the lend is still the one the id
    // leads to.
    ASSERT_EQ(txmFind(117), skinIndex);
    EXPECT_EQ(skinIndex->width, 8);
    const u8* px = txmGetPixels(skinIndex);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(px[i], 236) << i;
    const TexImage* black = txmFind(9102);
    for (int i = 0; i < 16; ++i) {
        const u8* e = txmClutEntry(black, i);
        EXPECT_EQ(e[0] | e[1] | e[2], 0);
        EXPECT_EQ(e[3], 255);
    }
    EXPECT_EQ(numbers->format, 4);
    EXPECT_EQ(numbers->width, 256);
    EXPECT_EQ(txmGetPixels(numbers)[0], 0);
    EXPECT_EQ(txmGetPixels(kitFull)[100], 77);
}

TEST_F(CharacterLook, SkinColoursComeFromTheFamiliesAndTheCustomColourIsTakenAway) {
    for (u32 id = 1103; id <= 1119; ++id) source(id, family(id));
    CharacterRecord* c = player(4);
    // Integer division drops the fraction: colour 6 lies 6/7 of the way from 1103 to 1104, so red
    // is (79 + 6 * 80) / 7 = 79, green 47 and blue 14.
    auto blend = [](Rgb a, Rgb b, int t, int total) {
        return Rgb{((total - t) * a.r + t * b.r) / total, ((total - t) * a.g + t * b.g) / total,
                   ((total - t) * a.b + t * b.b) / total};
    };
    // Colours 0, 7 and 61 fall exactly on a family and take it unmixed; 22 lies halfway between
    // 1106 and 1107.
    const struct {
        u8 colour;
        Rgb want;
    } cases[] = {{0, family(1103)},
                 {6, blend(family(1103), family(1104), 6, 7)},
                 {7, family(1104)},
                 {22, blend(family(1106), family(1107), 1, 2)},
                 {61, family(1119)}};
    for (const auto& k : cases) {
        c->appearance[6] = k.colour;
        chrBuildSkinPalette(c, 9154);
        EXPECT_EQ(entry(9154, 0), k.want) << int(k.colour);
        EXPECT_EQ(entry(9154, 95), k.want) << int(k.colour);
    }
    // custom: (63, 0, 21) widens to (254, 0, 85) in single precision
    txmUnregister(txmFind(1103));
    // The old 1103 is unregistered first, as the id is reused. The custom colour is subtracted per
    // channel: 255 - 254 = 1, 30 - 0 = 30, 100 - 85 = 15.
    source(1103, {255, 30, 100});
    c->appearance[6] = 62;
    c->options[37] = 63, c->options[38] = 0, c->options[39] = 21;
    chrBuildSkinPalette(c, 9154);
    EXPECT_EQ(entry(9154, 10), (Rgb{1, 30, 15}));
}

TEST_F(CharacterLook, FacialHairTakesTheOpacityOfItsToneAndToneSevenStaysInTheTables) {
    for (u32 id = 1201; id <= 1217; ++id) source(id, family(id), 255);
    CharacterRecord* c = player(5);
    c->appearance[7] = 2;   // facial hair style 1, opacity row 2
    c->appearance[8] = 10;
    // The sources are fully opaque, so a value below 255 comes from the opacity of the tone. Tones
    // 5, 6 and 7 all give 208.
    const u8 want[8] = {192, 192, 197, 208, 197, 208, 208, 208};
    for (u8 tone = 0; tone < 8; ++tone) {
        c->appearance[0] = tone;
        chrBuildFacialHairRange(c, 9205);
        EXPECT_EQ(txmClutEntry(txmFind(9205), 120)[3], want[tone]) << int(tone);
    }
    // facial hair 0 leaves the range blank
    c->appearance[7] = 0;
    chrBuildFacialHairRange(c, 9205);
    EXPECT_EQ(std::memcmp(txmClutEntry(txmFind(9205), 96), txmClutEntry(txmFind(9101), 96), 96 * 4), 0);
}

TEST_F(CharacterLook, NumbersFacialHairAndShirtBindToTheCharactersOwnTextures) {
    u8* blocks = static_cast<u8*>(memCallocAny(3, 128));
    CharacterRecord* cs[3];
    for (int i = 0; i < 3; ++i) {
        // The differing byte makes the three blocks distinct designs, so each character gets a kit
        // slot of its own and the third gets slot 2, which the expected ids below depend on.
        blocks[128 * i + 36] = u8(i + 1);   // three kit designs
        cs[i] = player(u32(11 + i));
        cs[i]->kitBlock = mem::addrOf(blocks + 128 * i);
        chrKitTexAcquireFor(cs[i]);
    }
    CharacterRecord* c = cs[2];
    ASSERT_EQ(chrKitTexSlotOf(c), 2);
    c->options[0] = 9;
    chrBindTex106(c);
    // Each palette is its base plus kit slot 2: 9490, 9500 and 9600 give 9492, 9502 and 9602; the
    // shirt's 9342 further down follows from 9340 the same way.
    const u32 palettes[3][2] = {{106, 9492}, {110, 9502}, {109, 9602}};
    for (const auto& p : palettes) {
        EXPECT_EQ(tex(c, 2, p[0]), 9489u);
        EXPECT_EQ(pal(c, 2, p[0]), p[1]);
        EXPECT_EQ(uvOn(c, 2, p[0]), 1);
        EXPECT_EQ(uvOffset(c, 2, p[0]), std::make_pair(0.625f, 0.25f));
        // Part slot 0 binds another texture, 9413, without a UV shift, while slot 2 picks its
        // number from sheet 9489: (0.625, 0.25) is 160 pixels across and 32 along the height of
        // 256 x 128.
        EXPECT_EQ(tex(c, 0, p[0]), 9413u);
        EXPECT_EQ(uvOn(c, 0, p[0]), 0);
    }
    EXPECT_EQ(uvOn(c, 2, 129), 0);
    for (auto [number, v] : {std::pair<u8, f32>{7, -0.125f}, {20, 0.125f}}) {
        c->options[0] = number;
        chrBindTex106(c);
        EXPECT_EQ(uvOn(c, 2, 129), 1) << int(number);
        EXPECT_EQ(uvOffset(c, 2, 129), std::make_pair(0.0f, v)) << int(number);
    }

    for (auto [hair, v] : {std::pair<u8, f32>{1, 0.0f}, {48, 0.328125f}}) {
        c->appearance[7] = hair;
        chrBindTex103(c);
        EXPECT_EQ(tex(c, 0, 103), 1200u);
        // The palette id ends in the character's index: 9200 + 13, and likewise 9250 + 13 for the
        // texture of id 121 below.
        EXPECT_EQ(pal(c, 0, 103), 9213u);
        EXPECT_EQ(uvOffset(c, 0, 103), std::make_pair(0.0f, v)) << int(hair);
    }
    c->appearance[7] = 0;
    chrBindTex103(c);
    EXPECT_EQ(tex(c, 0, 103), 9101u);
    EXPECT_EQ(pal(c, 0, 103), 9101u);

    chrBindTex121(c);
    EXPECT_EQ(tex(c, 1, 121), 9263u);
    EXPECT_EQ(pal(c, 1, 121), 9342u);
    chrBindTex104(c);
    EXPECT_EQ(tex(c, 0, 104), 4002u);
    EXPECT_EQ(tex(c, 1, 104), 4027u);
    EXPECT_EQ(tex(c, 2, 104), 4047u);
    EXPECT_EQ(pal(c, 0, 104), 4047u);

    // no composition entry: the kit, number and name stay the model's own
    CharacterRecord* plain = player(14);
    const u32 before[3] = {tex(plain, 0, 104), tex(plain, 0, 106), pal(plain, 0, 121)};
    chrBindTex104(plain);
    chrBindTex106(plain);
    chrBindTex121(plain);
    EXPECT_EQ(tex(plain, 0, 104), before[0]);
    EXPECT_EQ(tex(plain, 0, 106), before[1]);
    EXPECT_EQ(pal(plain, 0, 121), before[2]);
}

TEST_F(CharacterLook, TheDecorationSheetOfTheSideAndTheShadowOfTheLightMode) {
    CharacterRecord* c = player(15);
    c->side = 1;
    chrBindTex124(c);
    EXPECT_EQ(tex(c, 0, 124), 9101u);   // no sheet yet: the blank
    EXPECT_EQ(pal(c, 0, 125), 9101u);
    // Registering the four sheets between two bind calls shows that the lookup is made anew at
    // each call: the first one fell back to 9101.
    for (u32 id = 9944; id <= 9947; ++id) source(id, {1, 2, 3});
    chrBindTex124(c);
    EXPECT_EQ(tex(c, 0, 124), 9944u);
    EXPECT_EQ(pal(c, 0, 124), 9946u);
    EXPECT_EQ(pal(c, 0, 125), 9947u);
    EXPECT_EQ(tex(c, 3, 124), 9946u);
    EXPECT_EQ(tex(c, 3, 125), 9947u);
    c->kind = 0;
    chrBindTex124(c);
    EXPECT_EQ(pal(c, 0, 124), 9944u);
    EXPECT_EQ(pal(c, 0, 125), 9945u);

    LightSet set = *chrDefaultLightSet();
    const struct {
        u32 mode;
        f32 half;
    } modes[] = {{0, 70}, {2, 40}, {3, 60}, {5, 60}};
    for (const auto& m : modes) {
        set.mode = m.mode;
        chrApplyLightSet(&set);
        chrSetupGroundShadows(c);
        for (int i = 0; i < 2; ++i) {
            const MdiExtraSlot& e = c->instance->extras.get()[i];
            EXPECT_EQ(e.paramF, m.half) << m.mode;   // mode 5 keeps mode 3's
            ASSERT_NE(e.param, 0u);
            EXPECT_EQ(mem::ptr<const u16>(e.param)[0], 0x24);
        }
    }
}

TEST_F(CharacterLook, TheFrameTaskTurnsTheFacingIntoTheModelsAngle) {
    CharacterRecord* c = player(3);
    chrSetShown(c, 1);
    mdiSet3dOn(1);
    c->position[0] = 100, c->position[1] = 0, c->position[2] = -50;
    // A full turn is 0x10000, so 0x4000 is a quarter turn. The angle is -pi/2 minus the facing: 0
    // gives -pi/2, and 0x4000 gives -pi, which is kept as its equal +pi.
    for (auto [facing, e] : {std::pair<s16, f32>{0, -1.5707963f}, {0x4000, 3.1415927f}}) {
        c->facing = facing;
        chrFrameTask();
        const ModelInstance* in = c->instance.get();
        EXPECT_NEAR(in->euler.y, e, 1e-5f) << facing;
        EXPECT_NEAR(in->world.m[0][0], std::cos(e), 1e-6f);
        EXPECT_NEAR(in->world.m[0][2], -std::sin(e), 1e-6f);
        // Row 3 holds the place in the world, a fifth of the record's position with x mirrored:
        // 100 becomes -20 and -50 becomes -10.
        EXPECT_EQ(in->world.m[3][0], -20.0f);
        EXPECT_EQ(in->world.m[3][2], -10.0f);
    }
}

// The body shape data by its table: six offsets, then heights, weights, heads, widths, factors, body types.
std::vector<u8> shapeBytes(int heads) {
    // Writes the table byte by byte without the sample writer, so that the next test can check the
    // writer against it.
    std::vector<u8> b;
    auto f = [&](f32 v) {
        u8 x[4];
        std::memcpy(x, &v, 4);
        b.insert(b.end(), x, x + 4);
    };
    auto w = [&](u32 v) {
        u8 x[4];
        std::memcpy(x, &v, 4);
        b.insert(b.end(), x, x + 4);
    };
    // Offsets count bytes from the start: 24 for the six offsets, 8 for two heights, 16 for four
    // weights. With three heads, head is 48, widths 48 + 36 = 84, factors 104 and types 104 + 576
    // = 680.
    const u32 head = 24 + 8 + 16, widths = head + 12 * u32(heads), factors = widths + 20, types = factors + 72 * 8;
    for (u32 o : {24u, 32u, head, widths, factors, types}) w(o);
    f(160), f(200);
    f(55), f(85), f(70), f(110);
    for (int i = 0; i < heads; ++i) f(1.0f + 0.1f * f32(i)), f(1.0f), f(1.0f + 0.1f * f32(i));
    f(0.9f), f(1.1f), f(0), f(1.0f), f(1.2f);
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 18; ++k) f(k == 17 ? 4.0f : 8.0f);
    // The two body types are ten signed bytes each, -1 throughout for the first and 1 for the
    // second; they are the only data that is not four bytes wide, hence the padding after them.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 10; ++i) b.push_back(u8(s8(t == 0 ? -1 : 1)));
    while (b.size() % 4) b.push_back(0);
    return b;
}

TEST_F(CharacterLook, TheBodyShapeBendsTheHeadAndKeepsItsIndicesInTheTables) {
    chrw::BodyShapeTables t{{160, 200}, {55, 85, 70, 110}, {}, {0.9f, 1.1f, 0, 1.0f, 1.2f}, {}, {}};
    for (int i = 0; i < 3; ++i) t.heads.push_back({1.0f + 0.1f * f32(i), 1.0f, 1.0f + 0.1f * f32(i)});
    t.factors.assign(8, {});
    for (auto& r : t.factors) r.fill(8.0f), r[17] = 4.0f;
    t.bodyTypes = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    ASSERT_EQ(chrw::bodyShapeData(t), shapeBytes(3));
    installShape(shapeBytes(3));

    CharacterRecord* c = chrCreate(6);
    // 183.789 is the height of ratio 1. 175 keeps its plain ratio 0.952, but 147 is raised from
    // 0.800 to 0.835 and 202 lowered from 1.099 to 1.053, so very short or tall bodies change the
    // head less.
    const struct {
        u8 height;
        f32 bent;
    } cases[] = {{147, 0.8349f}, {202, 1.05254f}, {175, 175 / 183.789f}};
    c->appearance[12] = 200;   // head shape A past the three: the last
    for (const auto& k : cases) {
        c->appearance[9] = k.height;
        c->appearance[10] = 20;   // below the lightest: the light width
        chrUpdateBodyShape(c);
        EXPECT_NEAR(c->bodyShape[6] / 1.11f, k.bent, 1e-4f) << int(k.height);
        EXPECT_NEAR(c->bodyShape[8], f32(k.height) / 183.789f, 1e-6f);
        // The light width is 0.9 up to height 160, 1.0 from 200, and linear between: 175 gives 0.9
        // + 15 / 40 * 0.1 = 0.9375.
        const f32 light = k.height <= 160 ? 0.9f : k.height >= 200 ? 1.0f : 0.9f + (k.height - 160) / 40.0f * 0.1f;
        EXPECT_NEAR(c->bodyShape[0], light, 1e-5f) << int(k.height);
        // 1.2 matches the last of the three heads, 1.0 + 0.1 * 2, as head shape 200 is cut to
        // index 2.
        EXPECT_NEAR(c->bodyShape[5], light * 1.07f * 1.2f, 1e-5f);
    }
    f32 rows[19][4];
    std::memcpy(rows, c->poseBlock, sizeof rows);
    EXPECT_NEAR(rows[1][1], c->bodyShape[0], 1e-6f);   // w x 8 / 8
    EXPECT_NEAR(rows[6][0], c->bodyShape[1], 1e-6f);   // no factor: the height ratio itself
    EXPECT_NEAR(rows[17][1], c->bodyShape[0], 1e-6f);  // nor a hand's width
    // 180 is halfway between the heights 160 and 200, so the lightest weight is halfway between 55
    // and 70. 250 is past the table and takes the 110 of height 200.
    EXPECT_NEAR(chrBodyMinWeight(180), 62.5f, 1e-5f);
    EXPECT_NEAR(chrBodyMaxWeight(250), 110.0f, 1e-5f);

    u8 look[44] = {};
    look[13] = 9;   // body type past the table: the last
    look[24] = 3, look[25] = 5;
    chrSetAppearance(c, look);
    EXPECT_EQ(c->appearance[22], 7);
    for (u8 d : c->detailBytes) EXPECT_EQ(d, 8);
    look[13] = 0;
    for (u8& d : c->detailBytes) d = 3;
    chrSetAppearance(c, look);
    EXPECT_EQ(c->detailBytes[0], 3);
}

TEST_F(CharacterLook, ABodyShapeWithoutWidthInItsRangesDividesByNothing) {
    std::vector<u8> b = shapeBytes(1);
    // Equal heights and equal weights make both interpolation ranges zero. Byte 24 starts the
    // heights and 32 to 47 hold the four weights; height 170 and weight 90 must still give finite
    // values, with 0.9, the light width of the first height, in entry 0.
    const f32 same[4] = {180, 180, 70, 70};
    std::memcpy(&b[24], same, 8);        // H0 = H1
    std::memcpy(&b[32], same + 2, 4);    // lightest = heaviest at both heights
    std::memcpy(&b[36], same + 2, 4);
    std::memcpy(&b[40], same + 2, 4);
    std::memcpy(&b[44], same + 2, 4);
    installShape(b);
    CharacterRecord* c = chrCreate(7);
    c->appearance[9] = 170, c->appearance[10] = 90;
    chrUpdateBodyShape(c);
    for (f32 v : c->bodyShape) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(c->bodyShape[0], 0.9f, 1e-6f);
}

// Expression files of the shapes the sample writes: faces of 6 weights, hands of 9.
void installExpressions(u16 idleFrames) {
    auto* list = const_cast<SharedFileEntry*>(chrSharedList(CHR_LIST_D));
    // Four files of twelve groups, three curves in a group. Files 0 and 1 open each group with a
    // face curve of 6 weights; in files 2 and 3 all three curves have 9.
    for (int f = 0; f < 4; ++f) {
        std::vector<chrw::ExpressionGroup> groups;
        for (int g = 0; g < 12; ++g) {
            chrw::ExpressionGroup e;
            e.curves.push_back(chrw::expressionCurve(f >= 2 ? 9 : 6, idleFrames, 0));
            e.curves.push_back(chrw::expressionCurve(9, idleFrames, 1));
            e.curves.push_back(chrw::expressionCurve(9, idleFrames, 2));
            groups.push_back(e);
        }
        const std::vector<u8> file = chrw::expressionGroupsFile(groups);
        const std::vector<u8> packed = packw::packZlib(file);
        void* raw = memAllocAny(u32(packed.size()));
        std::memcpy(raw, packed.data(), packed.size());
        chrSharedRawDone(&list[f], raw, u32(packed.size()));
        ASSERT_NE(list[f].data, 0u);
    }
}

TEST_F(CharacterLook, IdleExpressionsRunToTheirEndAndTheNextCallPicksAnother) {
    installExpressions(5);
    CharacterRecord* c = player(8);
    ModelInstance* in = c->instance.get();
    // morph slots with curve players of 6 (face) and 9 (hands) weights
    const int channels[3] = {6, 9, 9};
    for (int s = 0; s < 3; ++s) in->morphs.get()[s].curves.set(crvAlloc(channels[s]));
    u8 motion[28] = {};
    // m views the same bytes as motion, so the later write to motion[14] is seen by the next call,
    // and the array can be checked for changes.
    const auto* m = reinterpret_cast<const MotionHeader*>(motion);
    std::vector<u32> states;
    int dones = 0;
    // Fourteen calls hold two full rounds of six: five frames in state 4, then one call that
    // returns 1 and leaves state 0. Counted from 0, these are calls 5 and 11, which gives the 2 in
    // dones.
    for (int frame = 0; frame < 14; ++frame) {
        dones += chrCounterStateStep(c, m, frame, 0);
        states.push_back(c->expressionState);
    }
    // frames 0-4 of the first idle expression, then a new one on the next call
    EXPECT_EQ(states[0], 4u);
    EXPECT_EQ(states[4], 4u);
    EXPECT_EQ(states[5], 0u);
    EXPECT_EQ(states[6], 4u);
    EXPECT_EQ(dones, 2);
    // 9 to 11 are the last three of the twelve groups, the ones an idle expression is picked from.
    EXPECT_GE(c->expressionFace, 9);
    EXPECT_LE(c->expressionFace, 11);

    // a motion's selector past the groups takes the last and leaves the motion as it was
    motion[14] = 200;
    EXPECT_EQ(chrCounterStateStep(c, m, 0, 0), 0);
    EXPECT_EQ(c->expressionState, 1u);
    EXPECT_EQ(motion[14], 200);
}

TEST_F(CharacterLook, HandWeightsShowTheFingerPartOfTheFirstWeightAboveSevenTenths) {
    CharacterRecord* c = player(9);
    ModelInstance* in = c->instance.get();
    const std::vector<u8> curve = chrw::expressionCurve(9, 10, 0);
    u8* block = static_cast<u8*>(memAllocAny(u32(curve.size())));
    std::memcpy(block, curve.data(), curve.size());
    f32* weights = static_cast<f32*>(memCallocAny(9, 4));
    // Both hands share one work and so the same weights; only morph slot 1 gets a curve, so the
    // curve is the sole difference between the hands.
    ModelWork* w = static_cast<ModelWork*>(memCallocAny(1, sizeof(ModelWork)));
    w->morphWeights.set(weights);
    for (int s = 1; s <= 2; ++s) {
        in->morphs.get()[s].curves.set(crvAlloc(9));
        in->morphs.get()[s].work.set(w);
    }
    crvSetCurve(in->morphs.get()[1].curves.get(), reinterpret_cast<const CurveData*>(block));
    // The first weight above 0.7 wins, not the largest: index 1 with 0.8 comes before 0.9 and
    // shows part 31 + 1 = 32.
    weights[0] = 0.1f, weights[1] = 0.8f, weights[2] = 0.9f;
    chrUpdateHandParts(c, 0);
    for (int part = 31; part <= 35; ++part) {
        EXPECT_EQ(mdlPartVisible(work(c, 0), part) != 0, part == 32) << part;
        EXPECT_EQ(mdlPartVisible(work(c, 2), part) != 0, false) << part;
    }
    // the right hand's player has no curve: its parts stay as they were
    EXPECT_NE(mdlPartVisible(work(c, 0), 37), 0);

    c->kind = 0;   // a goalkeeper keeps his fingers
    // weights[2] is still 0.9, so a kind 1 character would now change to part 33; for kind 0 part
    // 32 has to stay.
    weights[1] = 0, weights[4] = 0.95f;
    chrUpdateHandParts(c, 0);
    EXPECT_NE(mdlPartVisible(work(c, 0), 32), 0);
    EXPECT_EQ(mdlPartVisible(work(c, 0), 33), 0);
}

TEST_F(CharacterLook, BootPalettesTintTheirNinePiecesAndTheTableStartsOpaque) {
    chrInitBootTable();
    for (int m = 0; m < kBootModels; ++m) {
        EXPECT_EQ(chrBootFlag(m, 0), 1);
        for (int i = 1; i < 8; ++i) EXPECT_EQ(chrBootFlag(m, i), 0);
        for (int w = 0; w < kBootColourways; ++w)
            for (int p = 0; p < kBootPieces; ++p) EXPECT_TRUE(*chrBootColour(m, w, p) & 0x8000);
    }
    source(1312, {200, 200, 200});
    CharacterRecord* c = player(10);
    c->appearance[14] = 31;   // boot model past the nine: the last
    c->appearance[15] = 2;
    // Piece p covers entries starts[p] to starts[p + 1] - 1, and 256 closes the last: piece 0 has
    // 33 entries, pieces 1 to 6 have 32, piece 7 has 16 and piece 8 has 15.
    const int starts[10] = {0, 33, 65, 97, 129, 161, 193, 225, 241, 256};
    // Model 8 and colourway 2 are where the character's fields 31 and 2 lead. The low five bits
    // hold red, and 3 to 27 fits them, so each piece gets a different shade from the same grey
    // source.
    for (int p = 0; p < kBootPieces; ++p) *chrBootColour(8, 2, p) = u16(0x8000 | (p + 1) * 3);   // nine reds
    chrBuildBootPalette(c);
    for (int p = 0; p < kBootPieces; ++p) {
        const Rgb first = entry(9360, starts[p]), last = entry(9360, starts[p + 1] - 1);
        EXPECT_EQ(first, last) << p;
        if (p) {
            EXPECT_NE(first, entry(9360, starts[p] - 1)) << p;
        }
    }
    // option 2 takes the character's own palette, 3 the shared 1311
    for (auto [flag, want] : {std::pair<u8, u32>{2, 9360}, {3, 1311}}) {
        chrSetBootFlag(8, 0, flag);
        chrBindTex112(c);
        EXPECT_EQ(pal(c, 0, 112), want);
        EXPECT_EQ(tex(c, 3, 112), 1303u);
    }
}

TEST_F(CharacterLook, TheColourBlockMaterialsReadTheRefreshedBlockTable) {
    chrInitBootTable();
    CharacterRecord* c = player(10);
    const u32 n = u32(chrSkinToneIndex(c));
    // long sleeves take the second body palette range, except on model kind 0
    const struct {
        u32 kind;
        u8 sleeves;
        u32 palette;
    } bodies[] = {{1, 0, 1010 + n}, {1, 1, 1020 + n}, {0, 1, 1010 + n}};
    for (const auto& b : bodies) {
        c->kind = b.kind, c->options[12] = b.sleeves;
        chrApplyBodyMaterial(c);
        EXPECT_EQ(tex(c, 0, 101), 1000u) << b.kind;
        EXPECT_EQ(tex(c, 4, 101), 1004u) << b.kind;
        EXPECT_EQ(pal(c, 0, 101), b.palette) << b.kind << " " << int(b.sleeves);
    }
    // a block field of 31 reads block 8, the last of the nine
    c->appearance[14] = 31;
    EXPECT_EQ(chrColourBlockOf(c), 8);
    // Value 0 gives palette 1310, 1 and 2 the character's own 9360, and 3 as well as 255 the
    // shared 1311. The byte is written with chrSetBootFlag and read back with chrColourBlockByte,
    // since both work on one table.
    const struct {
        u8 first;
        u32 palette;
    } blocks[] = {{0, 1310}, {1, 9360}, {2, 9360}, {3, 1311}, {255, 1311}};
    for (const auto& b : blocks) {
        chrSetBootFlag(8, 0, b.first);
        EXPECT_EQ(chrColourBlockByte(8, 0), b.first);
        chrApplyColourBlockMaterial(c);
        EXPECT_EQ(pal(c, 0, 112), b.palette) << int(b.first);
        EXPECT_EQ(tex(c, 0, 112), 1300u);
        EXPECT_EQ(tex(c, 3, 112), 1303u);
        EXPECT_EQ(uvOn(c, 0, 112), 1);
    }
    // Block 9 is past the nine and reads as 0. The empty record below has no instance, so like a
    // null record it must be passed over by the binding calls.
    EXPECT_EQ(chrColourBlockByte(9, 0), 0);
    CharacterRecord none{};
    chrApplyBodyMaterial(&none);
    chrApplyColourBlockMaterial(&none);
    chrApplyColourBlockMaterial(nullptr);
    EXPECT_EQ(chrColourBlockOf(nullptr), 0);
}

TEST_F(CharacterLook, TheKitDecorationTexturesHoldMarksPatchesAndTheFixedColours) {
    const struct {
        u32 id;
        int w, h;
    } cases[] = {{8000, 8, 8}, {4200, 32, 16}, {4201, 8, 4}, {4220, 24, 24}, {4221, 8, 8}};
    for (const auto& k : cases) {
        const std::vector<u8> b = chrw::kitDecorationTexture(k.id);
        auto* t = static_cast<TexImage*>(memAllocAlignedAny(16, u32(b.size())));
        std::memcpy(t, b.data(), b.size());
        ASSERT_TRUE(txmCheckImage(t, u32(b.size()))) << k.id;
        EXPECT_EQ(t->id, k.id);
        EXPECT_EQ(t->format, 5);
        EXPECT_EQ(t->width, k.w);
        EXPECT_EQ(t->height, k.h);
        std::vector<u8> px(size_t(k.w) * k.h);
        // The pixels are stored swizzled; only after this are they in row order, where row y and
        // column x lie at y * w + x.
        txmUnswizzle(px.data(), t);
        const u8 most = *std::max_element(px.begin(), px.end());
        if (k.id == 4200 || k.id == 4201) {
            // The marks' indices are moved up by 232 when drawn, and 232 + 23 = 255 is the last
            // palette entry. The two probes below lie in the middle row at a quarter and three
            // quarters of the width: columns 8 and 24 of 32.
            EXPECT_LE(most, 23);   // drawn at 232 and up
            EXPECT_NE(px[size_t(k.h / 2) * k.w + k.w / 4], 0);
            EXPECT_NE(px[size_t(k.h / 2) * k.w + 3 * k.w / 4], 0);
        }
        if (k.id == 4220 || k.id == 4221) {
            EXPECT_LE(most, 83);   // a variant's range of 84
        }
        if (k.id == 8000) {
            for (int i = 205; i < 210; ++i) EXPECT_NE(std::memcmp(txmClutEntry(t, i), txmClutEntry(t, i - 1), 3), 0);
        }
    }
}

TEST_F(CharacterLook, TheProductTitleIsTheSameInEveryLanguage) {
    EXPECT_STREQ(sysProductText(11), sysProductText(0));
    EXPECT_STREQ(sysProductText(-1), sysProductText(0));
    // The language is a global setting, so it is saved here and put back after the loop.
    const u32 lang = cfgGet(1);
    for (u32 l : {0u, 7u, 18u, 40u}) {
        cfgSet(1, l);
        EXPECT_STREQ(sysProductText(4), "QAL2018") << l;
        EXPECT_STREQ(sysProductText(1), "CORVANTA 2018") << l;
        EXPECT_STREQ(sysProductText(9), sysProductText(0)) << l;
    }
    cfgSet(1, lang);
}

}  // namespace
