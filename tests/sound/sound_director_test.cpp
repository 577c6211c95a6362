// The sound director host: install and close, the frame walk of a closed
// director, the commentary's hook slot, the special-100 array and the stream
// volume tables.
#include "runtime/settings.h"
#include "sound/sound_director.h"
#include "sound/sound_front.h"

#include <gtest/gtest.h>

namespace {

// These counters are the only trace the callbacks leave. The fixture zeroes them before each test,
// so the tests can compare exact totals.
int gStarts = 0, gCloses = 0, gFrames = 0, gHookCalls = 0;
void start() { gStarts++; }
void frame(SoundDirector*) { gFrames++; }
void close(SoundDirector*) { gCloses++; }
// Returns the new count, so a first call through the slot yields 1 and can be told from the 0 of
// an empty slot.
int hookA() { return ++gHookCalls; }
void hookB() {}

struct DirectorHost : ::testing::Test {
    void SetUp() override {
        sdirReset();
        gStarts = gCloses = gFrames = gHookCalls = 0;
    }
    // The hook slot is released separately because the hook test ends with hookA still registered,
    // which would make a later first registration return 0.
    void TearDown() override {
        sdirReset();
        sndHookUnregister();
    }
};

TEST_F(DirectorHost, OpenLinksTheListsAndASecondOpenChangesNothing) {
    sdirOpen({start, nullptr, frame, nullptr, close});
    SoundDirector* d = sdirGet();
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(d->runHead, &d->nodes[0]);
    EXPECT_EQ(d->runHead->next, d->runHead);
    int free = 0;
    // The list is circular and its head is not counted: the walk meets nodes[2] to nodes[47] in
    // array order, 46 in all.
    for (DirectorNode* n = d->freeHead->next; n != d->freeHead; n = n->next) {
        EXPECT_EQ(n, &d->nodes[2 + free]);
        free++;
    }
    EXPECT_EQ(free, 46);
    // An arbitrary mark: if the second open set the director up afresh, the 7 would be at risk and
    // gStarts would reach 2.
    d->mode = 7;
    sdirOpen({start, nullptr, frame, nullptr, close});
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(d->mode, 7);
}

TEST_F(DirectorHost, CloseRunsOnceAndAClosedDirectorIsNotWalked) {
    sdirOpen({start, nullptr, frame, nullptr, close});
    sdirFrame();
    EXPECT_EQ(gFrames, 1);
    sdirClose();
    sdirClose();
    EXPECT_EQ(gCloses, 1);
    sdirFrame();
    EXPECT_EQ(gFrames, 1);
    // a reset forgets it without the close op
    sdirOpen({start, nullptr, frame, nullptr, close});
    // The one close counted here is from the earlier sdirClose, while the two starts are the first
    // open and this reopening.
    sdirReset();
    EXPECT_EQ(gCloses, 1);
    EXPECT_EQ(gStarts, 2);
}

TEST_F(DirectorHost, HookSlotRegistersOnceAndKeepsHookBOnUnregister) {
    EXPECT_EQ(sndCallPendingHook(), 0);
    EXPECT_EQ(sndHookRegister(hookA, hookB), 1);
    EXPECT_EQ(sndHookRegister(hookA, hookB), 0);
    EXPECT_EQ(sndCallPendingHook(), 1);
    EXPECT_EQ(sndCallHookB(), 1);
    EXPECT_EQ(sndHookUnregister(), 1);
    EXPECT_EQ(sndHookUnregister(), 0);
    EXPECT_EQ(sndCallPendingHook(), 0);
    EXPECT_EQ(sndHookRegister(hookA, hookB), 1);
}

TEST_F(DirectorHost, SoundCodeKeepsItsWordAndAnswersTheLowByte) {
    sndSoundCodeSet(0x1234);
    EXPECT_EQ(sndSoundCodeGet(), 0x34u);
    EXPECT_EQ(*sndSoundCodeAddr(), 0x1234u);
}

// Nothing gives the array a count, so the voice bank's block is not stored.
TEST_F(DirectorHost, SpecialArrayStoresOnlyBelowItsCount) {
    int block = 0;
    // Id 100 selects array 0, and the array is returned even when the index is not below the count
    // and nothing is stored.
    SdArray* a = SD_arraySet(100, 0, &block);
    ASSERT_EQ(a, SD_arrayGet(0));
    EXPECT_EQ(a->entries[0].pointer, nullptr);
    EXPECT_EQ(SD_arraySet(101, 0, &block), nullptr);
    a->count = 1;
    SD_arraySet(100, 0, &block);
    EXPECT_EQ(a->entries[0].pointer, &block);
    // With a count of 1 only index 0 is in range, so index 1 stays null.
    SD_arraySet(100, 1, &block);
    EXPECT_EQ(a->entries[1].pointer, nullptr);
    // Puts the array back as found, since block is a local and its address must not outlive the
    // test.
    a->count = 0;
    a->entries[0].pointer = nullptr;
}

TEST_F(DirectorHost, StreamTablesAndVolumes) {
    EXPECT_EQ(SD_streamFileId(104), 74403u);
    EXPECT_EQ(SD_streamFileId(-1), 74403u);
    EXPECT_EQ(SD_streamFileId(51), 0u);
    struct {
        s32 key;
        int raw, scaled;
    } cases[] = {{53, 47, 40}, {0, 65, 56}, {74403, 0, 0}, {38, 121, 104}, {500, 90, 77}, {-5, 60, 51}};
    // The scaled column holds for setting 0 at 8; the raw column is the table value before
    // scaling, such as 47 becoming 40.
    cfgSet(0, 8);
    for (auto c : cases) {
        EXPECT_EQ(SD_streamVolumeRaw(c.key), c.raw) << c.key;
        EXPECT_EQ(SD_streamVolume(c.key), c.scaled) << c.key;
    }
    cfgSet(0, 0);
    EXPECT_EQ(SD_levelForId(100), 127);
    EXPECT_EQ(SD_levelForId(20), 75);
    EXPECT_EQ(SD_levelForId(-1), 75);
    EXPECT_EQ(SD_levelConstant(), 115);
}

}  // namespace
