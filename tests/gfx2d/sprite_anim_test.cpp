// Sprite animation files and their three kinds of keys.
#include "g2d_rig.h"

#include "gfx2d/sprite.h"
#include "gfx2d/sprite_anim.h"
#include "gfx2d/tex_create.h"
#include "layout_samples.h"
#include "runtime/heap.h"
#include "program/startup.h"

#include <cstring>
#include <vector>

namespace {

// One animation with one key of each kind, field by field from the tables.
struct AnimFixture {
    std::vector<u8> b = std::vector<u8>(0xB0, 0);
    void w16(u32 at, u32 v) { b[at] = u8(v), b[at + 1] = u8(v >> 8); }
    void w32(u32 at, u32 v) { w16(at, v), w16(at + 2, v >> 16); }
    AnimFixture() {
        w32(0x00, 0x08), w32(0x04, 0x10);
        w32(0x08, 1), w32(0x0C, 0x18);   // texture names
        w32(0x10, 1), w32(0x14, 0x1C);   // animations
        w32(0x18, 0x20);
        w32(0x1C, 0x28);
        memcpy(&b[0x20], "sa_tex", 7);
        // record: one key of each kind
        b[0x28] = 1, b[0x29] = 1, b[0x2A] = 1;
        w32(0x2C, 0x38), w32(0x30, 0x66), w32(0x34, 0x84);
        // kind 0 at 0x38: slot 0, rect (1, 2, 3, 4) pixels, z 100, uv, colours
        b[0x39] = 0;
        w16(0x3C, 16), w16(0x3E, 32), w16(0x40, 100), w16(0x42, 48), w16(0x44, 64);
        const s16 uv[4][2] = {{0, 0}, {2048, 0}, {0, 1024}, {2048, 1024}};
        for (u32 c = 0; c < 4; ++c) w16(0x46 + 4 * c, u16(uv[c][0])), w16(0x48 + 4 * c, u16(uv[c][1]));
        for (u32 c = 0; c < 16; ++c) b[0x56 + c] = u8(0x10 + c);
        // kind 1 at 0x66: rect (5, 6, 7, 8), z -20, colours
        w16(0x6A, 80), w16(0x6C, 96), w16(0x6E, u16(-20)), w16(0x70, 112), w16(0x72, 128);
        for (u32 c = 0; c < 16; ++c) b[0x74 + c] = u8(0x80 + c);
        // kind 2 at 0x84: rect (9, 10, 11, 12), z 7
        w16(0x88, 144), w16(0x8A, 160), w16(0x8C, 7), w16(0x8E, 176), w16(0x90, 192);
    }
};

struct SpriteAnims : g2d::Rig {
    void SetUp() override {
        Rig::SetUp();
        sanmResetList();
    }
    static SprAnimRes* reg(u32 key, const std::vector<u8>& bytes) {
        void* p = memAllocAny(u32(bytes.size()));
        memcpy(p, bytes.data(), bytes.size());
        return sanmRegister(key, p, u32(bytes.size()), memGetCurrentHeap());
    }
};

TEST_F(SpriteAnims, KeysOfTheThreeKindsApplyToASprite) {
    TexHandle* tex = g2d::namedTexture(21600, "sa_tex", 32, 0xffffffffu);
    AnimFixture f;
    SprAnimRes* res = reg(0x10300, f.b);
    ASSERT_NE(res, nullptr);
    std::vector<u8> before(res->data, res->data + f.b.size());
    sanmRelocate(res->data);
    EXPECT_EQ(0, memcmp(before.data(), res->data, before.size()));
    EXPECT_EQ(sanmGetTexture(res, 0), tex);
    EXPECT_EQ(sanmGetTexture(res, 1), nullptr);
    EXPECT_EQ(sanmGetAnim(res, 1), nullptr);

    SprAnimInst* inst = sanmNewInst(res);
    f32 rect[4];
    EXPECT_EQ(sanmGetKeyRect(inst, rect, 0, 0), nullptr);   // no animation selected yet
    sanmSetAnim(inst, 0);
    SpriteList* list = sprListNewManual();
    Sprite* s = sprListAdd(list);
    const f32 pos[4] = {3, 4, 9, 1};
    sprSetPos(s, pos);

    sanmApply(inst, s, 0, 0);
    EXPECT_EQ(s->pos[0], 3.0f);
    EXPECT_EQ(s->pos[2], -100.0f);
    EXPECT_EQ(s->corners[3][0], 1.0f + 3.0f);
    EXPECT_EQ(s->colours[1][0], 0x14);
    EXPECT_EQ(sprGetTexture(s), tex);
    EXPECT_EQ(s->uv[3], (u64(16) << 4) | (u64(8) << 20));   // (0.5, 0.25) of 32 x 32

    sanmApply(inst, s, 0, 1);
    EXPECT_EQ(s->pos[2], 20.0f);
    EXPECT_EQ(s->corners[0][0], 5.0f);
    EXPECT_EQ(s->colours[0][0], 0x80);

    sanmApply(inst, s, 0, 2);   // rectangle and depth only
    EXPECT_EQ(s->pos[2], -7.0f);
    EXPECT_EQ(s->corners[3][1], 10.0f + 12.0f);
    EXPECT_EQ(s->colours[0][0], 0x80);
    u8 c[16];
    EXPECT_EQ(sanmGetKeyColors(inst, c, 0, 2), nullptr);

    sanmApply(inst, s, 1, 1);   // outside the array: unchanged
    EXPECT_EQ(s->pos[2], -7.0f);
    EXPECT_EQ(sanmGetKeyDepth(inst, 1, 0), 0.0f);

    sprListFree(list);
    sanmUnload(0x10300);
    EXPECT_EQ(sanmFind(0x10300), nullptr);
}

// A slot's texture freed while the animation plays: the next pose leaves the
// sprite with no texture (not the last pose's, not a newcomer under the id),
// and the loss is told once.
TEST_F(SpriteAnims, AFreedSlotTextureLeavesTheSpriteWithoutOne) {
    logCapture(true);
    logClearCaptured();
    TexHandle* tex = g2d::namedTexture(21601, "sa_tex", 32, 0xffffffffu);
    TexHandle* other = g2d::namedTexture(21602, "sa_other", 32, 0xff0000ffu);
    AnimFixture f;
    SprAnimRes* res = reg(0x10301, f.b);
    ASSERT_NE(res, nullptr);
    SprAnimInst* inst = sanmNewInst(res);
    sanmSetAnim(inst, 0);
    SpriteList* list = sprListNewManual();
    Sprite* s = sprListAdd(list);
    sprSetTexture(s, other);
    sanmApply(inst, s, 0, 0);
    EXPECT_EQ(sprGetTexture(s), tex);

    sprSetTexture(s, other);
    EXPECT_EQ(txhRelease(tex), 1);
    const std::vector<u32> green(32 * 32, 0xff00ff00u);
    const TxhRect r{0, 0, 32, 32};
    ASSERT_NE(txhCreateFromPixels(21601, 4, &r, green.data(), nullptr), nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sanmGetTexture(res, 0), nullptr);
        sanmApply(inst, s, 0, 0);
        EXPECT_EQ(sprGetTexture(s), nullptr);
    }
    EXPECT_EQ(g2d::logLinesWith("sprite animation 00010301: texture slot 0: its texture was freed, not drawn"), 1);
    sprListFree(list);
    sanmUnload(0x10301);
    txhRelease(other);
    logCapture(false);
}

TEST_F(SpriteAnims, DamagedFilesAndTheSampleFile) {
    struct { u32 at; u32 value; } cases[] = {{0x04, 0x400}, {0x10, 0x1000000}, {0x34, 0xA4}, {0x2C, 0x39}, {0x18, 0x0}};
    for (const auto& c : cases) {
        AnimFixture f;
        f.w32(c.at, c.value);
        EXPECT_EQ(sanmCheck(f.b.data(), u32(f.b.size())), 0) << std::hex << c.at;
        EXPECT_EQ(reg(0x10301, f.b), nullptr);
    }
    const auto sample = lytw::sampleSpriteAnim();
    SprAnimRes* res = reg(lytw::kSampleSpriteAnim, sample);
    ASSERT_NE(res, nullptr);
    const SprAnimRecord* a = sanmGetAnim(res, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->counts[0] + a->counts[1] + a->counts[2], 3);
    sanmUnload(lytw::kSampleSpriteAnim);
}

}  // namespace

TEST_F(SpriteAnims, StartUpEmptiesTheInstanceList) {
    AnimFixture f;
    SprAnimRes* res = reg(0x10301, f.b);
    ASSERT_NE(res, nullptr);
    SprAnimInst* a = sanmNewInst(res);
    SprAnimInst* b = sanmNewInst(res);
    EXPECT_EQ(b->gprev, a);   // appended at the tail of the global list
    sysInitText();
    SprAnimInst* c = sanmNewInst(res);
    EXPECT_EQ(c->gprev, nullptr);   // the first of an empty list
}
