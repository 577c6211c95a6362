// Character records: creation, release of kept and normal records, handler
// calls, and the visibility pass with its far flag and view test.
#include "gfx3d/model_test_support.h"

#include "console/codemap.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/model_passes.h"
#include "match/match_host.h"
#include "players/character_levels.h"
#include "players/character_record.h"
#include "gfx3d/camera.h"
#include "match/user_actors.h"
#include "runtime/sys_utils.h"

using namespace mdltest;

namespace {

// Rig for tests on real character records: each test starts with an empty record list, a fresh
// instance system and draw-after-update set to 1, the setting under which the visibility pass
// measures distance.
struct CharacterRecords : ModelRig {
    const ModelData* figure = nullptr;
    void SetUp() override {
        ModelRig::SetUp();
        mdiInit();
        chrResetList();
        mchSetDrawAfterUpdate(1);
        figure = load(mdlw::figure());
    }
    // Undoes the global state that tests change. VisibilityPass leaves a network session begun, so
    // the session goes back to 0 here or the refresh flag would behave differently in the next
    // test. The records go before the base rig is torn down.
    void TearDown() override {
        mchSetDrawAfterUpdate(0);
        sysNetSessionBegin(0, 0);
        chrResetList();
        ModelRig::TearDown();
    }
    // A built character: one part with the figure, placed at (x, 0, z).
    CharacterRecord* built(u32 index, f32 x, f32 z) {
        CharacterRecord* c = chrCreate(index);
        // chrCreate has already given the record an instance with no parts. It is destroyed first
        // because set() below puts another one in its place.
        mdiDestroy(c->instance.get());
        ModelInstance* inst = mdiCreate(0, 1, 0, 0, 0);
        mdiSetPart(inst, 0, figure);
        place(inst, x, z);
        c->instance.set(inst);
        // A record never given a model is hidden every frame, so the visibility tests need this
        // state as well as the instance.
        c->modelState = 2;
        return c;
    }
    // Writes an identity matrix with the translation in row 3, the row-vector layout. Height stays
    // 0, so distances between placed instances lie in the x-z plane.
    static void place(ModelInstance* inst, f32 x, f32 z) {
        std::memset(&inst->world, 0, sizeof inst->world);
        for (int i = 0; i < 4; ++i) inst->world.m[i][i] = 1;
        inst->world.m[3][0] = x;
        inst->world.m[3][2] = z;
    }
    static int count() {
        int n = 0;
        for (CharacterRecord* c = chrListHead(); c; c = c->next.get()) ++n;
        return n;
    }
};

TEST_F(CharacterRecords, CreateSetsTheRecordUp) {
    CharacterRecord* c = chrCreate(5);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->index, 5);
    EXPECT_EQ(c->shown, 1);
    EXPECT_EQ(c->listed, 1);
    EXPECT_EQ(c->positionPtr, mem::addrOf(c->position));
    for (u8 d : c->detailBytes) EXPECT_EQ(d, 7);
    ASSERT_NE(c->instance.get(), nullptr);
    EXPECT_EQ(c->instance->partCount, 0);
    EXPECT_EQ(chrListHead(), c);
    EXPECT_EQ(chrByIndex(5), c);
    // never given a model: hidden every frame
    chrUpdateVisibility();
    EXPECT_EQ(c->hidden, 1);
}

// Of four records, 1 and 3 are marked kept and 2 and 4 are not, so two remain listed. Keeping
// saves the record only: its instance is released too, which is why layer 0 ends up empty.
TEST_F(CharacterRecords, ReleaseKeepsKeptRecordsOnly) {
    chrReleaseAll();  // an empty list: nothing happens
    EXPECT_EQ(chrListHead(), nullptr);
    CharacterRecord* kept = built(1, 0, 0);
    kept->kept = 1;
    built(2, 0, 0);
    CharacterRecord* keptToo = chrCreate(3);
    keptToo->kept = 1;
    built(4, 0, 0);
    chrReleaseAll();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(chrByIndex(1), kept);
    EXPECT_EQ(chrByIndex(3), keptToo);
    EXPECT_EQ(kept->modelState, 0);
    EXPECT_EQ(kept->instance.get(), nullptr);
    EXPECT_EQ(mdiLayerHead(0), nullptr);
    chrRelease(kept);  // again: stays listed with no model
    EXPECT_EQ(chrByIndex(1), kept);
    EXPECT_EQ(kept->listed, 1);
}

// The flag depends on straight-line distance from the reference and turns on only beyond 512. With
// the reference at the origin, (362, 362) is about 511.9 away and stays near, while (363, 363) is
// about 513.4 and is far, though neither coordinate alone comes close to 512.
TEST_F(CharacterRecords, FarFlagAt512Units) {
    ModelInstance* ref = mdiCreate(0, 0, 0, 0, 0);
    place(ref, 0, 0);
    chrSetFarReference(ref);
    struct {
        f32 x, z;
        u8 far;
    } cases[] = {{512, 0, 0}, {513, 0, 1}, {-512.9f, 0, 0}, {0, -513, 1}, {362, 362, 0}, {363, 363, 1}};
    for (auto c : cases) {
        chrResetList();
        chrSetFarReference(ref);
        CharacterRecord* r = built(1, c.x, c.z);
        chrUpdateVisibility();
        EXPECT_EQ(r->far, c.far) << c.x << "," << c.z;
    }
    // frames that do not measure keep the flag
    chrResetList();
    chrSetFarReference(ref);
    CharacterRecord* r = built(1, 600, 0);
    chrUpdateVisibility();
    EXPECT_EQ(r->far, 1);
    mchSetDrawAfterUpdate(0);
    // Moved onto the reference, the record would get 0 if this frame measured, so the 1 that
    // remains shows the old flag was kept.
    place(r->instance.get(), 0, 0);
    chrUpdateVisibility();
    EXPECT_EQ(r->far, 1);
    // no reference: 0 in frames that measure
    mchSetDrawAfterUpdate(1);
    chrSetFarReference(nullptr);
    chrUpdateVisibility();
    EXPECT_EQ(r->far, 0);
}

TEST_F(CharacterRecords, VisibilityPass) {
    CharacterRecord* inView = built(1, 0, 0);
    CharacterRecord* away = built(2, 0, 0);
    // Far outside the view, so only the refresh flag or alwaysVisible can keep such a record from
    // being hidden.
    place(away->instance.get(), 100000, 0);
    CharacterRecord* always = built(3, 0, 0);
    place(always->instance.get(), 100000, 0);
    always->alwaysVisible = 1;
    always->refresh = 1;
    CharacterRecord* off = built(4, 0, 0);
    chrSetShown(off, 0);
    away->refresh = 1;  // drawn once without the test
    chrUpdateVisibility();
    EXPECT_EQ(inView->hidden, 0);
    EXPECT_EQ(away->hidden, 0);
    EXPECT_EQ(away->refresh, 0);
    EXPECT_EQ(always->hidden, 0);
    EXPECT_EQ(always->refresh, 0);
    EXPECT_EQ(off->hidden, 1);
    // The first pass used up the refresh flag, so this time the view test decides.
    chrUpdateVisibility();
    EXPECT_EQ(away->hidden, 1);
    // in network play the refresh flag does not skip the test, and is kept
    sysNetSessionBegin(1, 0);
    away->refresh = 1;
    chrUpdateVisibility();
    EXPECT_EQ(away->hidden, 1);
    EXPECT_EQ(away->refresh, 1);
}

int gCalls[6];
// Counts under the record's own level, not the table slot it was called through. Below, slot 2 is
// called on a record at level 4, and the count appears in gCalls[4].
void handler(CharacterRecord* c) { ++gCalls[c->detailLevel]; }

TEST_F(CharacterRecords, HandlersAndLockByAddress) {
    CharacterRecord* c = chrCreate(7);
    const u32 addr = mem::addrOf(c);
    chrCallHandler(addr, 2);  // no table: nothing
    chrCallHandler(0, 2);
    // Room for six 4-byte code addresses, one per level, in the resident form that codemap hands
    // out.
    u32* table = static_cast<u32*>(memAllocAny(24));
    for (int i = 0; i < 6; ++i) table[i] = codemap::resident(handler);
    chrSetLevelHandlers(c, mem::addrOf(table));
    c->detailLevel = 4;
    chrCallHandler(addr, 2);
    chrCallHandler(addr, 6);  // past the table
    EXPECT_EQ(gCalls[4], 1);
    chrSetSetupLock(addr, 1);
    EXPECT_EQ(chrSetupLock(addr), 1);
    EXPECT_EQ(c->levelLock, 1);
    chrSetSetupLock(addr, 0);
    EXPECT_EQ(chrSetupLock(addr), 0);
}

}  // namespace

namespace {

// Level handlers that store their level, as the kinds' handlers do.
template <int L>
void storeLevel(CharacterRecord* c) {
    // levelFor reads its answer from this field. When no handler is called, it still holds the
    // level the case started from.
    c->detailLevel = L;
    ++gCalls[L];
}

// Adds a character with a handler and a threshold for each of six levels, so that a test can feed
// in a measure and read back the level chosen.
struct DetailLevels : CharacterRecords {
    CharacterRecord* c = nullptr;
    void SetUp() override {
        CharacterRecords::SetUp();
        camInit();
        for (int& n : gCalls) n = 0;
        // Index 4 matters: FrameModeEightAndTheLock makes actor 4 user 2's to select this very
        // record.
        c = chrCreate(4);
        mdiDestroy(c->instance.get());
        c->instance.set(mdiCreate(0, 6, 0, 0, 0));
        c->modelState = 2;
        u32* table = static_cast<u32*>(memAllocAny(24));
        table[0] = codemap::resident(storeLevel<0>);
        table[1] = codemap::resident(storeLevel<1>);
        table[2] = codemap::resident(storeLevel<2>);
        table[3] = codemap::resident(storeLevel<3>);
        table[4] = codemap::resident(storeLevel<4>);
        table[5] = codemap::resident(storeLevel<5>);
        chrSetLevelHandlers(c, mem::addrOf(table));
        chrSetLevelTable(c, chrDetailThresholds(), 6);
    }
    void TearDown() override {
        sysSetNetFrameMode(0);
        mchSetUserActor(0, 255);
        mchSetUserActor(2, 255);
        CharacterRecords::TearDown();
    }
    // Runs one selection from a given measure, starting level, frame mode and option, and returns
    // the resulting level. A nonzero frame mode also begins a network session. The far flag, the
    // lock and the user actors are left alone, so they carry over from one call to the next.
    int levelFor(f32 m, u8 cur, int frameMode = 0, u8 option2 = 0) {
        sysNetSessionBegin(frameMode ? 1 : 0, 0);
        sysSetNetFrameMode(frameMode);
        c->view[2] = m;
        c->detailLevel = cur;
        c->options[2] = option2;
        EXPECT_EQ(chrSelectLevel(c), 1);
        return c->detailLevel;
    }
};

// The starting level matters near a threshold: 0.62 stays at 0 from level 0 but gives 1 from level
// 3. Frame mode 2 moves 7.0 from level 4 to 5, and option 2 lowers 2.0 from level 2 to 1.
TEST_F(DetailLevels, ByMeasureHysteresisAndFrameMode) {
    struct {
        f32 m;
        u8 cur;
        int mode;
        u8 opt2;
        int level;
    } cases[] = {
        {1.0f, 0, 0, 0, 1}, {0.62f, 0, 0, 0, 0}, {0.62f, 3, 0, 0, 1}, {7.0f, 0, 0, 0, 4},
        {7.0f, 0, 2, 0, 5}, {2.0f, 0, 0, 1, 1},  {2.0f, 0, 0, 0, 2},  {0.05f, 2, 0, 0, 0},
    };
    for (auto k : cases) EXPECT_EQ(levelFor(k.m, k.cur, k.mode, k.opt2), k.level) << k.m << " from " << int(k.cur);
}

TEST_F(DetailLevels, FrameModeEightAndTheLock) {
    mchSetUserActor(2, 4);
    c->far = 1;
    EXPECT_EQ(levelFor(0.1f, 0, 8), 3);  // user 2's actor, even far
    // Character 4 is no longer user 2's, so the same far record with the same measure now gets 4
    // instead of 3.
    mchSetUserActor(2, 255);
    EXPECT_EQ(levelFor(0.1f, 0, 8), 4);  // far: at least 4
    EXPECT_EQ(levelFor(7.0f, 0, 8), 5);
    c->far = 0;
    EXPECT_EQ(levelFor(7.0f, 0, 8), 3);  // near: 3
    chrSetSetupLock(mem::addrOf(c), 1);
    // The same measure gave 3 just before, so staying at 1 is the lock's doing.
    EXPECT_EQ(levelFor(7.0f, 1, 8), 1);  // locked: never changes
    // Clears the calls made by the selections above, so the count below covers only the change
    // from 2 to 0.
    for (int& n : gCalls) n = 0;
    c->view[2] = 0.5f;
    chrSetSetupLock(mem::addrOf(c), 0);
    EXPECT_EQ(levelFor(0.5f, 2, 0), 0);
    EXPECT_EQ(gCalls[0], 1);
    EXPECT_EQ(levelFor(0.5f, 0, 0), 0);  // unchanged: no handler call
    EXPECT_EQ(gCalls[0], 1);
}

}  // namespace
