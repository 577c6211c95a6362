// The driver core: submission, control codes, slots, pause, fades, stops.
#include "sound_rig.h"

using srig::sid;

namespace {

// A sequence that holds one note for ever (until it is stopped).
std::vector<u8> heldNote(u8 note = 60) {
    sbw::KdtTrack t;
    t.delta(0).note(note, 100).delta(100000).end();
    return sbw::kdtBuild({t});
}

struct Driver : srig::Rig {
    Driver() {
        add({1, true, 0, 0, 0, 127, heldNote()});  // entry 1: a sequence
        add({2, false, 0, 60, 127, 127, {}});      // entry 2: a one-shot
        start();
    }
};

const u32 kSeq = sid(2, 3, 0, 31, 1);  // kind 2, automatic slot

}  // namespace

TEST(SoundDriver, ImmediateReplies) {
    Driver d;
    struct { u32 code; u32 reply; } cases[] = {
        {0x22000112, 0x60217}, {0x2200001b, 0}, {0x22000023, 1}, {0x22000023, 0}, {0x22000023, 0},
        {0x22000027, 0},       {0x22000036, 0}, {0x22000104, 7}, {0x22000105, 8},
    };
    for (auto c : cases) EXPECT_EQ(d.command(c.code), c.reply) << std::hex << c.code;
    // Queued codes leave the reply alone and raise the high-water mark.
    const u32 before = d.command(0x2200011b);
    for (int i = 0; i < 3; ++i) d.command(0x8200000f);
    EXPECT_EQ(d.command(0x2200011b), std::max(before, 3u));
    d.play(kSeq);
    d.tick(3);
    EXPECT_EQ(d.command(0x22000113), 1u);  // largest track count
}

TEST(SoundDriver, QueueAndIndicesFromParametersAreBounded) {
    Driver d;
    for (int i = 0; i < 100; ++i) d.command(0x8200000f);
    EXPECT_EQ(d.command(0x2200011b), 64u);
    d.tick();
    const SoundGroup g5 = gSdrv.groups[5];
    d.command(0x22000031, 40 | 35 << 8 | 9 << 16);  // group 9 does not exist
    d.command(0x2200002c, 12 | 1 << 8);              // nor does bank set 12
    d.command(0x2200001f, 9);
    d.command(0x2200002e, 0);
    d.command(0x22000009, 100 | 200 << 8);
    d.command(0x2200010f, 77, 5);
    d.tick();
    EXPECT_EQ(gSdrv.groups[5].first, g5.first);
    d.command(0x22000031, 40 | 35 << 8 | 5 << 16);   // voices past 31 are clamped
    EXPECT_EQ(gSdrv.groups[5].last, 31);
}

TEST(SoundDriver, PauseDropsStartsOfGroupsThatDoNotKeep) {
    Driver d;
    d.command(0x82000000);
    d.tick();
    d.play(sid(6, 3, 0, 0, 2));  // group 0: dropped
    d.play(sid(6, 3, 1, 0, 2));  // group 1 keeps: plays
    d.tick(2);
    EXPECT_EQ(d.voicesOf(sid(6, 3, 0, 0, 2)), 0);
    EXPECT_EQ(d.voicesOf(sid(6, 3, 1, 0, 2)), 1);
    d.command(0x82000001);
    d.tick();
    d.play(sid(6, 3, 0, 0, 2));
    d.tick(2);
    EXPECT_EQ(d.voicesOf(sid(6, 3, 0, 0, 2)), 1);
}

TEST(SoundDriver, AutomaticSlotsSkipReservedAndSlot31) {
    Driver d;
    for (u32 s = 3; s <= 28; ++s) d.command(0x2200010e, s, 1);  // leave 29 and 30
    d.play(kSeq);
    d.play(kSeq);
    d.play(kSeq);  // no free slot left: dropped
    d.tick(3);
    EXPECT_EQ(d.activeSlots(), (1u << 29) | (1u << 30));
    // Slot 31 is never chosen, even when it is the only one left.
    d.command(0x2200010e, 29, 1);
    d.command(0x2200010e, 30, 1);
    d.command(0x82000005);
    d.tick(2);
    d.play(kSeq);
    d.tick(3);
    EXPECT_EQ(d.activeSlots(), 0u);
}

TEST(SoundDriver, RestartOnABusySlotStopsTheOldSoundFirst) {
    Driver d;
    const u32 w = sid(2, 3, 0, 5, 1);
    d.play(w);
    d.tick(3);
    ASSERT_EQ(d.activeSlots(), 1u << 5);
    ASSERT_EQ(d.voicesOf(w), 1);
    const u32 oldSerial = gSdrv.slots[5].params.serial;
    d.play(w);
    d.tick();  // pending: the old start goes to the stop list
    EXPECT_EQ(d.activeSlots(), 1u << 5);
    d.tick();  // the stop list: slot off, its voice keyed off
    EXPECT_EQ(d.activeSlots(), 0u);
    EXPECT_EQ(d.voicesOf(w), 0);
    d.tick();  // two ticks after the request the new one plays
    EXPECT_EQ(d.activeSlots(), 1u << 5);
    EXPECT_NE(gSdrv.slots[5].params.serial, oldSerial);
    // Slot 30 chosen automatically plays in the tick of its request.
    for (u32 s = 3; s <= 29; ++s) d.command(0x2200010e, s, 1);
    d.play(kSeq);
    d.tick();
    EXPECT_EQ(d.activeSlots() & (1u << 30), 1u << 30);
}

TEST(SoundDriver, StopByWordWithSlot31StopsEveryCopy) {
    Driver d;
    d.play(kSeq);
    d.play(kSeq);
    d.tick(3);
    ASSERT_EQ(__builtin_popcount(d.activeSlots()), 2);
    d.play(kSeq);  // pending, cancelled by the stop as well
    d.tick();
    d.command(0x82000008, kSeq);
    d.tick(4);
    EXPECT_EQ(d.activeSlots(), 0u);
    EXPECT_EQ(d.keyed(), 0u);
}

TEST(SoundDriver, MasterLevelsAndOutputMode) {
    Driver d;
    struct { u32 level, master; } cases[] = {{20, 120}, {3, 24}, {15, 120}, {0, 0}};
    for (auto c : cases) {
        d.command(0x82000006, c.level);
        d.command(0x82000007, c.level);
        d.tick();
        EXPECT_EQ(gSdrv.masterA, c.master);
        EXPECT_EQ(gSdrv.masterB, c.master);
    }
}

TEST(SoundDriver, SlotOneFadeToggle) {
    Driver d;
    d.play(sid(2, 3, 0, 1, 1));
    d.tick(3);
    ASSERT_EQ(d.activeSlots(), 1u << 1);
    d.command(0x2200003a);
    int ticks = 0;
    while (d.activeSlots() && ticks < 400) d.tick(), ++ticks;
    EXPECT_NEAR(ticks, 170, 2);  // 508 / 3, then the stop list
    d.command(0x2200003a);       // a fade-in of a stopped slot does nothing
    d.tick(10);
    EXPECT_EQ(d.activeSlots(), 0u);
}

TEST(SoundDriver, VoiceResetKeysOffOnlyVoices0To23) {
    Driver d;
    d.play(sid(6, 3, 0, 0, 2));  // group 0: voice in 0-16
    d.play(sid(6, 3, 5, 0, 2));  // group 5: voice in 28-31
    d.tick(3);
    const u32 before = d.command(0x22000035);
    ASSERT_EQ(__builtin_popcount(before), 2);
    d.command(0x8200002a);
    d.tick(10);  // the key-offs and their release
    const u32 after = d.command(0x22000035);
    EXPECT_EQ(after & 0x00ffffffu, 0u);
    EXPECT_EQ(after & 0xf0000000u, before & 0xf0000000u);
}

TEST(SoundDriver, OneShotVoicesAreReleasedWhenSilent) {
    Driver d;
    const u32 w = sid(6, 3, 0, 0, 2);
    d.play(w);
    d.tick(3);
    ASSERT_EQ(d.voicesOf(w), 1);
    d.command(0x82000008, w);  // key-off: release, then silence
    d.tick(30);
    EXPECT_EQ(d.voicesOf(w), 0);
    EXPECT_EQ(d.command(0x22000035), 0u);
}

TEST(SoundDriver, KeyQueuesStayBoundedWithoutAMixPass) {
    Driver d;
    // Ticks with no mix pass between them (the mix thread is the lower one):
    // every start keys a voice, and group 5's start steal voices as well.
    for (int t = 0; t < 6; ++t) {
        for (int i = 0; i < 12; ++i) d.play(sid(6, 3, 5, 0, 2));
        for (int i = 0; i < 12; ++i) d.play(sid(6, 3, 0, 0, 2));
        sdrvTick();
    }
    u32 on = 0, off = 0;
    sdrvKeyQueueCounts(&on, &off);
    EXPECT_EQ(on, 17u + 4u);  // each voice once: group 0's seventeen, group 5's four
    EXPECT_GT(off, 0u);       // the steals cut the old sound first
    EXPECT_LE(on, 32u);
    EXPECT_LE(off, 32u);
    s16 out[512];
    sdrvMixPass(out);
    sdrvKeyQueueCounts(&on, &off);
    EXPECT_EQ(on + off, 0u);
}
