// Character lighting: the default set, which bank-0 records give engine
// lights, the light modes' shade floor and flag, the light table, and the
// per-character light step.
#include "console/codemap.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "football/kits.h"
#include "gfx3d/lights.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "players/character_light.h"
#include "players/character_record.h"
#include "runtime/heap.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The applied set, the presets, the character list and the special kits are kept between calls, so
// SetUp clears all four before each test.
class CharacterLight : public ::testing::Test {
protected:
    void SetUp() override {
        rig::bootConsole(0x09000000, 0x09400000);
        mdiInit();
        lgtClearPresets();
        chrResetList();
        chrResetLighting();
        tkitSetSpecialKit(0, 0);
        tkitSetSpecialKit(1, 0);
    }
    void TearDown() override {
        chrResetList();
        chrResetLighting();   // the sets applied here live on the test's stack
        rig::haltConsole();
    }
    // Marks every record so that a result tells its source: bank 0 holds 10, 20, 30 in vector[0]
    // and bank 1 the negatives, while kind 7 in bank 1 would show up if that bank's kind were
    // used.
    static LightSet withKinds(u32 mode, u32 k0, u32 k1, u32 k2) {
        LightSet s = *chrDefaultLightSet();
        s.mode = mode;
        const u32 k[3] = {k0, k1, k2};
        for (int i = 0; i < 3; ++i) {
            s.bank0[i].kind = k[i];
            s.bank1[i].kind = 7;  // never read
            s.bank0[i].vector[0] = s16(10 * (i + 1));
            s.bank1[i].vector[0] = s16(-10 * (i + 1));
        }
        return s;
    }
};

TEST_F(CharacterLight, DefaultSet) {
    for (u8 special : {0, 1}) {
        // Has to come before the light set is applied: the same null set gives shadow strength
        // 2.25 with the special kit and 0.7 without.
        tkitSetSpecialKit(1, special);
        chrApplyLightSet(nullptr);
        EXPECT_EQ(chrCurrentLightSet(), chrDefaultLightSet());
        EXPECT_EQ(chrGetShadeFlag(), 0);
        EXPECT_EQ(chrGetShadeFloor(), 0.0f);
        EXPECT_EQ(lgtShadowStrength(), special ? 2.25f : 0.7f);
        const LightPresetSet* p = lgtPresetSet(0);
        EXPECT_EQ(p->count, 3u);
        for (int l = 0; l < 3; ++l) EXPECT_EQ(p->defs[l][0].kind, u32(l + 1));
        EXPECT_FLOAT_EQ(p->ambient[0][1], 0.15f);
        EXPECT_EQ(chrGetFogEntry(1)->nearDist, 2720);
        EXPECT_EQ(lgtPresetValueB(), -100.0f);  // the engine keeps it negated
    }
}

TEST_F(CharacterLight, OnlyBankZeroKindsGiveLights) {
    // Only record 1 has a kind, so it becomes engine light 0 and not 1; its mark 10 * (1 + 1) = 20
    // proves the record. defs is indexed by light, then bank.
    const LightSet s = withKinds(3, 0, 5, 0);
    chrApplyLightSet(&s);
    const LightPresetSet* p = lgtPresetSet(0);
    EXPECT_EQ(p->count, 1u);
    EXPECT_EQ(p->defs[0][0].kind, 5u);
    EXPECT_EQ(p->defs[0][1].kind, 5u);  // bank 1 takes bank 0's kind
    EXPECT_EQ(p->defs[0][0].vector[0], 20.0f);
    EXPECT_EQ(p->defs[0][1].vector[0], -20.0f);
    EXPECT_EQ(p->defs[1][0].kind, 0u);
}

TEST_F(CharacterLight, ModesSetFloorFlagAndPositions) {
    struct {
        u32 mode;
        u8 flag;
        f32 floor;
    } cases[] = {{0, 1, 0.3f}, {1, 1, 0.9f}, {2, 1, 0.3f}, {3, 1, 0.3f}, {4, 0, 0.0f}};
    for (auto c : cases) {
        const LightSet s = withKinds(c.mode, 1, 2, 3);
        chrApplyLightSet(&s);
        EXPECT_EQ(chrGetShadeFlag(), c.flag) << c.mode;
        EXPECT_EQ(chrGetShadeFloor(), c.floor) << c.mode;
    }
    // mode 5 keeps mode 4's values but still sets up the lights
    const LightSet five = withKinds(5, 1, 1, 0);
    chrApplyLightSet(&five);
    // The zero is left from the last case of the loop, mode 4, so this step has to follow it
    // directly; the count 2 comes from the kinds 1, 1, 0.
    EXPECT_EQ(chrGetShadeFloor(), 0.0f);
    EXPECT_EQ(lgtPresetSet(0)->count, 2u);
    // mode 2 with kinds (1, 4, 1): entries 0 and 1 from records 0 and 2, entry 2 kept
    chrResetLighting();
    const LightSet two = withKinds(2, 1, 4, 1);
    chrApplyLightSet(&two);
    const LightPosition* lp = chrLightPositions();
    // The marks 10 and 30 belong to records 0 and 2: record 1, of kind 4, is passed over and
    // record 2 moves up into entry 1.
    EXPECT_EQ(lp[0].x, 10);
    EXPECT_EQ(lp[1].x, 30);
    EXPECT_EQ(lp[1].on, 1u);
    EXPECT_EQ(lp[2].on, 0u);
}

f32 gFactor = 1.0f;
// The light callback ignores its arguments and returns gFactor, so that each case of the next test
// can choose the factor b.
f32 factorAt(f32, f32) { return gFactor; }

TEST_F(CharacterLight, LightStep) {
    CharacterRecord* c = chrCreate(1);
    c->lightCallback = codemap::resident(factorAt);
    // b is cut to 1 for the blend, which y does not touch. The shadow takes the floor when b is
    // below it, even at -1300 (0.2 gives 0.3); otherwise b is limited by hi, which falls from 1 at
    // -200 to 0.5 at -700 and is 0 at -1300.
    struct {
        u32 mode;
        f32 y, b, floor;
        f32 blend, shadow;
    } cases[] = {
        {4, 0, 0.1f, 0.0f, 1.0f, 1.0f},      // mode 4: no callback
        {0, -700, 1.0f, 0.3f, 1.0f, 0.5f},
        {0, -1300, 1.0f, 0.3f, 1.0f, 0.0f},  // hi below the floor wins
        {0, -1300, 0.2f, 0.3f, 0.2f, 0.3f},
        {0, 0, 1.4f, 0.3f, 1.0f, 1.0f},
        {0, -200, 0.8f, 0.3f, 0.8f, 0.8f},   // -200 exactly does not lower hi
        {1, 0, 0.5f, 0.9f, 0.5f, 0.9f},
    };
    for (auto k : cases) {
        LightSet s = withKinds(k.mode, 1, 0, 0);
        chrApplyLightSet(&s);
        ASSERT_EQ(chrGetShadeFloor(), k.floor);
        gFactor = k.b;
        c->position[1] = k.y;
        chrUpdateLight(c);
        EXPECT_FLOAT_EQ(c->instance->lightBlend, k.blend) << k.mode << " " << k.y << " " << k.b;
        EXPECT_FLOAT_EQ(c->instance->shadowFactor1, k.shadow) << k.mode << " " << k.y << " " << k.b;
    }
}

TEST_F(CharacterLight, LightTableEntriesAndTheirAbsence) {
    // block: two record pointers, record 0 = {0, array}, array of two sets
    const u32 size = 16 + 2 * sizeof(LightSet);
    u8* b = static_cast<u8*>(memAllocAny(size));
    std::memset(b, 0, size);
    // Bytes 0-7 hold the record pointers, 8-15 record 0, and the sets start at 16; the array
    // address goes to byte 12, record 0's second word. Pointer 1 stays null from the memset.
    const u32 base = mem::addrOf(b), rec = base + 8, arr = base + 16;
    std::memcpy(b, &rec, 4);
    std::memcpy(b + 12, &arr, 4);
    LightSet one = withKinds(1, 1, 0, 0);
    std::memcpy(b + 16 + sizeof(LightSet), &one, sizeof one);
    chrApplyLightTableEntry(0, 1);  // no table yet: the default
    EXPECT_EQ(chrCurrentLightSet(), chrDefaultLightSet());
    chrSetLightTable(base, size);
    chrApplyLightTableEntry(0, 1);
    EXPECT_EQ(chrCurrentLightSet(), mem::ptr<const LightSet>(arr + sizeof(LightSet)));
    EXPECT_EQ(chrGetShadeFloor(), 0.9f);
    // Index 2 is past the array, table 1 has a null pointer and table 2 is past the pointers.
    // Index 0xFFFFFFFF times the set size would wrap in 32 bits to one set before the array.
    struct {
        u32 table, index;
    } absent[] = {{0, 2}, {1, 0}, {2, 0}, {0, 0xFFFFFFFFu}};
    for (auto a : absent) {
        chrApplyLightTableEntry(a.table, a.index);
        EXPECT_EQ(chrCurrentLightSet(), chrDefaultLightSet()) << a.table << " " << a.index;
    }
}

}  // namespace
