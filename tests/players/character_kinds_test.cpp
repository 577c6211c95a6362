// Model kinds: the descriptors, the players' and kind 3's mesh parts, and the
// player level handlers' drawn part slot and detail level.
#include "character_samples.h"
#include "console/kernel.h"
#include "console/memory.h"
#include "gfx3d/model_data.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "gfx3d/texture_manager.h"
#include "players/character_kinds.h"
#include "players/character_record.h"
#include "runtime/heap.h"
#include "runtime/memory_areas.h"
#include "runtime/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Each test boots a fresh console and heap and builds characters whose part slots all share one
// kit model; the set-up code under test then decides what each slot shows.
class CharacterKinds : public ::testing::Test {
protected:
    const ModelData* kit = nullptr;
    void SetUp() override {
        mem::init();
        mem::reset();
        kernel::boot();
        sysInitMainArena();
        marInit();
        txmInit();
        mdiInit();
        chrResetList();
        const std::vector<u8> m = mdlw::build(chrw::kitPart(0, 0, 42));
        u8* at = static_cast<u8*>(memAllocAlignedAny(64, u32(m.size())));
        ASSERT_NE(at, nullptr);
        // The vector ends with SetUp, so the model is copied to the arena, which TearDown shuts
        // down; kit is valid only within one test.
        std::memcpy(at, m.data(), m.size());
        kit = reinterpret_cast<const ModelData*>(at);
        ASSERT_TRUE(mdlCheckBlock(const_cast<ModelData*>(kit), u32(m.size())));
    }
    void TearDown() override {
        memShutdown();
        kernel::halt();
    }
    // A character of the kind with its instance laid out by the kind's descriptor.
    CharacterRecord* built(u32 kind) {
        // Replaces the record's instance by one sized from the descriptor. The kind needs a
        // descriptor: for kind 11 d would be null. The index is fixed at 2, so a test that builds
        // twice resets the list first.
        CharacterRecord* c = chrCreate(2);
        c->kind = kind;
        const CharacterKindDesc* d = chrKindDesc(kind);
        mdiDestroy(c->instance.get());
        ModelInstance* in = mdiCreate(d->skeletons, d->parts, d->morphs, d->subs, d->extras);
        for (int i = 0; i < d->parts; ++i) mdiSetPart(in, i, kit);
        c->instance.set(in);
        c->modelState = 2;
        return c;
    }
    // Gives the visible part numbers of one slot in ascending order, last included; visibility is
    // read from the slot's own work, so two slots with the same model can differ.
    static std::vector<int> shown(const CharacterRecord* c, int slot, int last = 42) {
        std::vector<int> parts;
        const MdiPartSlot& s = c->instance->parts.get()[slot];
        for (int p = 0; p <= last; ++p)
            if (mdlPartVisible(s.work.get(), p)) parts.push_back(p);
        return parts;
    }
};

TEST_F(CharacterKinds, TheDescriptorsLayOutTheSlots) {
    struct {
        u32 kind;
        // In the order skeletons, parts, morphs, subs, extras, the same as in got below: kind 2
        // has 2 skeletons, 1 part, 3 morphs, 1 sub and 2 extras.
        u8 counts[5];
        bool mirror;
    } cases[] = {{0, {2, 6, 3, 2, 2}, true},  {1, {2, 6, 3, 2, 2}, true}, {2, {2, 1, 3, 1, 2}, true},
                 {3, {2, 1, 0, 0, 2}, false}, {6, {2, 1, 0, 2, 2}, false}, {8, {0, 2, 0, 0, 0}, false},
                 {10, {2, 2, 3, 2, 2}, false}};
    for (auto k : cases) {
        const CharacterKindDesc* d = chrKindDesc(k.kind);
        ASSERT_NE(d, nullptr);
        const u8 got[5] = {d->skeletons, d->parts, d->morphs, d->subs, d->extras};
        EXPECT_EQ(std::memcmp(got, k.counts, 5), 0) << k.kind;
        EXPECT_EQ(d->mirrorMap != nullptr, k.mirror) << k.kind;
    }
    // Kinds may share one descriptor, so a change for kind 0 also reaches kind 1; kind 11 has none
    // and the lookup gives null.
    EXPECT_EQ(chrKindDesc(0), chrKindDesc(1));
    EXPECT_EQ(chrKindDesc(9), chrKindDesc(10));
    EXPECT_EQ(chrKindDesc(11), nullptr);
}

TEST_F(CharacterKinds, KindThreeShowsItsBodyAndHeadParts) {
    struct {
        u8 tone;
        std::vector<int> parts;
        u16 modelId;
    } cases[] = {{0, {0, 3, 5}, 2}, {3, {0, 3, 6}, 1}};
    for (const auto& k : cases) {
        chrResetList();
        CharacterRecord* c = built(3);
        c->appearance[16] = 6;   // body id 6
        // Both cases start from model id 2, so the 1 expected for tone 3 can only come from the
        // set-up.
        chrSetModelId(c, 2);
        chrSkinTone(c) = k.tone;
        chrSetupKind3(c);
        EXPECT_EQ(shown(c, 0, 6), k.parts) << int(k.tone);   // the parts kind 3 sets
        EXPECT_EQ(chrModelId(c), k.modelId);
    }
}

TEST_F(CharacterKinds, KitTwoFiftySixPicksItsPartWhateverOptionEleven) {
    // With kit 256 the kind decides: kind 1 shows part 10 although option 11 is 1, kind 0 shows 9
    // although it is 0. With kit 0 option 11 decides: 0 gives 10, 1 gives 9.
    struct {
        u32 kind;
        u16 kit;
        u8 option11;
        int part;   // shown in the near slots; the other of 9 and 10 hidden
    } cases[] = {{1, 256, 1, 10}, {0, 256, 0, 9}, {1, 0, 0, 10}, {1, 0, 1, 9}};
    for (auto k : cases) {
        chrResetList();
        CharacterRecord* c = built(k.kind);
        c->kitModelId = k.kit;
        c->options[11] = k.option11;
        chrSetPlayerMeshParts(c);
        const auto near = shown(c, 0), far = shown(c, 5);
        const int other = k.part == 9 ? 10 : 9;
        EXPECT_NE(std::find(near.begin(), near.end(), k.part), near.end()) << k.kind << " " << k.kit;
        EXPECT_EQ(std::find(near.begin(), near.end(), other), near.end()) << k.kind << " " << k.kit;
        EXPECT_EQ(std::find(far.begin(), far.end(), k.part), far.end());   // NEAR4: slots 0-3 only
        EXPECT_NE(std::find(far.begin(), far.end(), 0), far.end());        // part 0 in every slot
    }
}

TEST_F(CharacterKinds, PlayerHandlersDrawTheirLevelsPartSlot) {
    CharacterRecord* c = built(1);
    c->view[2] = 2.0f;   // between the thresholds 1.6 and 2.4
    chrSetupPlayer(c);
    EXPECT_EQ(c->detailLevel, 2);
    EXPECT_EQ(c->levelHandlers, chrPlayerLevelHandlers());
    for (int level = 0; level < 6; ++level) {
        chrCallHandler(mem::addrOf(c), level);
        ModelInstance* in = c->instance.get();
        EXPECT_EQ(in->drawnPart.get(), &in->parts.get()[level]) << level;
        // Levels 0 to 3 take extra 1 and levels 4 and 5 extra 0, while sub-model 0 already goes at
        // level 3, so level 3 has that shadow slot without the sub-model.
        EXPECT_EQ(in->shadowSlot.get(), &in->extras.get()[level <= 3 ? 1 : 0]) << level;
        EXPECT_EQ(in->subs.get()[0].shown, level <= 2 ? 1u : 0u) << level;
        EXPECT_EQ(c->detailLevel, level);
    }
    // the kind-6 set-up without its model pair leaves the sub-models empty
    chrResetList();
    CharacterRecord* six = built(6);
    chrSetupKind6(six);
    EXPECT_EQ(six->instance->subs.get()[0].model.get(), nullptr);
    EXPECT_EQ(six->levelLock, 1);
}

}  // namespace
