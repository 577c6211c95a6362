// Model kind 8: the body part and the parts the colour blocks choose, all in
// part slot 0.
#include "gfx3d/model_test_support.h"

#include "commentary/character_kind8.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "players/character_kinds.h"
#include "players/character_palettes.h"
#include "players/character_record.h"

#include <set>

namespace {

using namespace mdltest;

// Gives a kind 8 character an instance sized by the kind's own descriptor, with one 16-part model
// in every slot. Any of parts 0 to 15 can then be tested for visibility, in whichever slot it was
// shown.
struct Kind8 : ModelRig {
    ModelData* model = nullptr;
    ModelInstance* inst = nullptr;
    CharacterRecord c{};
    void SetUp() override {
        ModelRig::SetUp();
        mdiInit();
        mdlw::Model m = mdlw::goalFrame();
        m.parts = 16;
        model = load(m);
        const CharacterKindDesc* d = chrKindDesc(8);
        ASSERT_NE(d, nullptr);
        inst = mdiCreate(d->skeletons, d->parts, d->morphs, d->subs, d->extras);
        for (int i = 0; i < d->parts; ++i) mdiSetPart(inst, i, model);
        c.instance.set(inst);
        c.kind = 8;
        chrInitBootTable();
    }
    void TearDown() override {
        mdiDestroy(inst);
        // The boot table is global, so the colour blocks set by a test are reset here for whatever
        // runs next.
        chrInitBootTable();
        ModelRig::TearDown();
    }
    // Parts shown in slot 0; slot 1 must show none.
    std::set<int> shown() {
        std::set<int> out;
        for (int p = 0; p < 16; ++p) {
            if (mdlPartVisible(inst->parts.get()[0].work.get(), p)) out.insert(p);
            EXPECT_FALSE(mdlPartVisible(inst->parts.get()[1].work.get(), p)) << p;
        }
        return out;
    }
};

TEST_F(Kind8, TheColourBlockChoosesThePart) {
    struct Row {
        u8 first, extra, flag;
        std::set<int> parts;
    };
    // Part 0 shows in every row. The first value picks one more part or, as with 17 and 200, none;
    // the extra value 13 adds part 13, and the flag adds part 9. So 8, 0, 1 gives parts 0, 12 and
    // 9.
    const Row rows[] = {
        {0, 0, 0, {0, 10}},  {9, 0, 0, {0, 15}},      {16, 0, 0, {0, 14}}, {4, 0, 0, {0, 11}},
        {8, 0, 1, {0, 12, 9}}, {0, 13, 0, {0, 10, 13}}, {17, 0, 0, {0}},     {200, 0, 1, {0, 9}},
    };
    // The rows share one instance, so each set-up must also hide what the row before it showed.
    for (const Row& r : rows) {
        chrSetBootFlag(0, 0, r.first);
        chrSetBootFlag(0, 7, r.extra);
        c.appearanceFlag = r.flag;
        chrKindDesc(8)->setup(&c);
        EXPECT_EQ(shown(), r.parts) << int(r.first) << " " << int(r.extra) << " " << int(r.flag);
    }
}

TEST_F(Kind8, ASecondSetUpHidesWhatTheFirstShowed) {
    chrSetBootFlag(0, 7, 5);
    c.appearanceFlag = 1;
    chrKind8PartSetup(&c, 0, 0);
    // With the extra value and the flag back at 0, only the body and the part for first value 0
    // may remain. The third call checks that repeating a set-up changes nothing.
    chrSetBootFlag(0, 7, 0);
    c.appearanceFlag = 0;
    chrKind8PartSetup(&c, 0, 0);
    const std::set<int> once = shown();
    chrKind8PartSetup(&c, 0, 0);
    EXPECT_EQ(shown(), once);
    EXPECT_EQ(once, (std::set<int>{0, 10}));
}

TEST_F(Kind8, ACharacterWithoutAModelIsLeftAlone) {
    // The record has no instance, so both set-ups must return before touching any part, and the
    // part set-up must also accept a null record.
    CharacterRecord none{};
    none.appearanceFlag = 1;
    chrKind8PartSetup(&none, 0, 0);
    chrKind8MaterialSetup(&none);
    chrKind8PartSetup(nullptr, 0, 0);
    EXPECT_EQ(none.appearanceFlag, 1);
    EXPECT_FALSE(none.instance.get());
}

}  // namespace
