// The match's unloading takes the players' model instances off the draw
// layers: left there, the menu's frame task shows them over the menu.
#include "gfx3d/model_test_support.h"

#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "players/character_record.h"
#include "program/hooks.h"
#include "runtime/match_sequences.h"

using namespace mdltest;

namespace {

struct MatchUnloadModels : ModelRig {
    void SetUp() override {
        ModelRig::SetUp();
        mdiInit();
        chrResetList();
    }
    void TearDown() override {
        mldHooks() = MldHooks{};
        chrResetList();
        ModelRig::TearDown();
    }
    // A character whose model was built in the match: its instance drawn in layer 1.
    CharacterRecord* drawn(u32 index, u32 kept) {
        CharacterRecord* c = chrCreate(index);
        mdiDestroy(c->instance.get());
        ModelInstance* in = mdiCreate(0, 1, 0, 0, 0);
        mdiSetPart(in, 0, load(mdlw::figure()));
        mdiAddToLayer(in, 1);
        in->enabled = 1;
        c->instance.set(in);
        c->modelState = 2;
        c->kept = kept;
        return c;
    }
};

TEST_F(MatchUnloadModels, PlayersInstancesLeaveTheLayersRecordsStay) {
    CharacterRecord* player = drawn(3, 1);
    CharacterRecord* extra = drawn(24, 0);
    ASSERT_NE(mdiLayerHead(1), nullptr);
    prgInstallMatchSequenceHooks();
    ASSERT_NE(mldHooks().modelsFree, nullptr);
    mldHooks().modelsFree();
    EXPECT_EQ(mdiLayerHead(1), nullptr);
    // the records stay for the next match, which builds their models again
    for (CharacterRecord* c : {player, extra}) {
        EXPECT_EQ(chrByIndex(c->index), c);
        EXPECT_EQ(c->instance.get(), nullptr);
        EXPECT_EQ(c->modelState, 0);
    }
}

}  // namespace
