// The effect scheduler: translation, single-instance guards, slot timing and
// the dice with a seeded generator.
#include "front_rig.h"

#include "sound/sound_sfx.h"

using frig::Front;
using frig::gPosts;

namespace {

// The generator, written out from its definition.
struct Lcg {
    u64 s;
    int next() {
        s = s * 6364136223846793005ull + 1;
        return int(s >> 32 & 0x7fffffff);
    }
};

}  // namespace

TEST(EffectScheduler, Translation) {
    Front f;
    struct Case {
        u32 in, out;
    } cases[] = {
        {0, 0},                   {0x8c0b805c, 0},          {0x8c0b805f, 0},
        {0x82000010, 0},          {0x82000017, 0},          {0x82000018, 0},
        {0x8c1600d1, 0},          {0x8e09803a, 0},          {0x8c008001, 0x8c008001},
        {0x220000ff, 0},          {0x22000119, 0},          {0x9a088414, 0x9a088414},
        {0x8c1c0116, 0x8c1c0116}, {0x8c008002, 0x8c008002},
    };
    for (const Case& c : cases) EXPECT_EQ(sfxTranslate(c.in), c.out) << std::hex << c.in;

    // Menu starts stop their earlier sound first (queue C, in order).
    Front::frames(4);
    gPosts.clear();
    SD_call(0x8c008001);
    Front::frames(2);
    ASSERT_EQ(gPosts.size(), 2u);
    EXPECT_EQ(gPosts[0], (frig::Post{0x82000008, 0x8c008001, 0, 0}));
    EXPECT_EQ(gPosts[1][0], 0x8c008001u);

    // Cue 41 passes every second request; the rotating pair follows its pattern from entry 1.
    int passed = 0;
    for (int i = 0; i < 4; ++i) passed += sfxTranslate(0x8c0c00c0) != 0;
    EXPECT_EQ(passed, 2);
    const u32 want[] = {0x8c070015, 0x8c070014, 0x8c070014, 0x8c070015, 0x8c070014};
    for (u32 w : want) EXPECT_EQ(sfxTranslate(0x8c0700f8), w);

    // With crowd voices off, the slots' voice ids are swallowed.
    sfxAllowVoices(0);
    EXPECT_EQ(sfxTranslate(0x8c1c0116), 0u);
    EXPECT_EQ(sfxTranslate(0x8c1c0174), 0u);
    EXPECT_EQ(sfxTranslate(0x8c1c0158), 0x8c1c0158u);
}

TEST(EffectScheduler, SingleInstanceGuard) {
    Front f;
    EXPECT_EQ(sfxTranslate(0x84087833), 0x84087833u);
    EXPECT_EQ(sfxSlot(0)->running, 1);
    EXPECT_EQ(sfxStartSlot(0), -1);
    EXPECT_EQ(sfxStartSlot(32), -2);
    // The second request while it runs plays nothing and does not restart the slot.
    Front::frames(10);
    const int decisions = sfxSlot(0)->decisions;
    EXPECT_EQ(sfxTranslate(0x84087833), 0u);
    EXPECT_EQ(sfxSlot(0)->decisions, decisions);
    EXPECT_EQ(sfxSlot(0)->fadeTick, 10);
    // Its stop clears the guard and ends the slot; a stop-everything code does both too.
    SD_stop(0x84087833);
    EXPECT_EQ(sfxSlot(0)->running, 0);
    EXPECT_EQ(sfxTranslate(0x84087833), 0x84087833u);
    EXPECT_EQ(sfxTranslate(0x861478c9), 0x861478c9u);
    sfxTranslate(0x22000029);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(sfxGuard(g), 0);
    EXPECT_EQ(sfxSlot(0)->running, 0);
}

TEST(EffectScheduler, SlotTimingWithDelayAndPause) {
    Front f;
    // Slot 6: 2000 ms delay (120 frames), 500 ms interval (30 frames), 20000 ms duration.
    sfxTranslate(0x84087850);
    ASSERT_EQ(sfxSlot(6)->running, 1);
    Front::frames(119);
    EXPECT_EQ(sfxSlot(6)->decisions, 0);
    Front::frames(1);
    EXPECT_EQ(sfxSlot(6)->decisions, 1);  // the first decision is due at once
    Front::frames(28);
    EXPECT_EQ(sfxSlot(6)->decisions, 1);
    Front::frames(1);
    EXPECT_EQ(sfxSlot(6)->decisions, 2);
    // Paused, nothing advances.
    sndSetPause(1);
    Front::frames(100);
    EXPECT_EQ(sfxSlot(6)->decisions, 2);
    sndSetPause(0);
    // The duration ends it: 1200 frames counted from the end of the delay.
    Front::frames(1200);
    EXPECT_EQ(sfxSlot(6)->running, 0);
    EXPECT_EQ(sfxSlot(6)->decisions, 1 + 1199 / 30);
}

TEST(EffectScheduler, DecisionsFollowTheSeededGenerator) {
    Front f;
    // Slot 4: chance 50, pitch spread 0, pan spread 100, one list of 21 voices.
    sfxTranslate(0x840bf857);
    const SfxSlot& s = *sfxSlot(4);
    ASSERT_EQ(s.chance, 50);
    crtSrand(12345);
    Lcg g{12345};
    int plays = 0;
    for (int i = 0; i < 40; ++i) {
        gPosts.clear();
        const int before = s.plays;
        sfxDecide(4);
        const int r = g.next() % 100;
        const bool play = 25 < r && r < 75;
        ASSERT_EQ(s.plays - before, play ? 1 : 0) << i;
        if (!play) continue;
        ++plays;
        const int pan = std::clamp(64 + (64 - g.next() % 127) * 100 / 100, 0, 127);
        int k = g.next() % 21;
        static int last = -1;
        if (k == last && ++k >= 21) k = 0;
        last = k;
        u32 p1 = 0, p2 = 0;
        SD_lastStartParams(&p1, &p2);
        EXPECT_EQ(p1, u32((127 * 127) >> 7) << 16 | u32(pan)) << i;
        EXPECT_EQ(p2, 1u) << i;  // no pitch spread
        EXPECT_EQ(s.lastPick, k);
    }
    EXPECT_GT(plays, 5);

    // Slot 1 spreads the pitch by 2 semitones: up or down by the second draw.
    sfxTranslate(0x84087834);
    crtSrand(7);
    Lcg h{7};
    for (int i = 0; i < 30; ++i) {
        sfxDecide(1);
        const int r = h.next() % 100;
        if (!(0 < r && r < 100)) continue;  // chance 100 misses only at 0
        h.next();                           // pan
        int pitch = 2 * (h.next() % 100) / 100;
        if (h.next() % 100 >= 51) pitch = -pitch;
        h.next();  // voice
        u32 p2 = 0;
        SD_lastStartParams(nullptr, &p2);
        EXPECT_EQ(s32(p2) >> 16, pitch) << i;
    }
}

TEST(EffectScheduler, ChanceWindowAndPanLimits) {
    // The play window is 50 - h < r < 50 + h; pan 64 + (64 - x) is clamped.
    struct Case {
        int chance, r;
        bool play;
    } cases[] = {{100, 0, false}, {100, 1, true}, {100, 99, true}, {50, 25, false},
                 {50, 26, true},  {50, 74, true}, {50, 75, false}, {1, 50, false}};
    for (const Case& c : cases) {
        const int h = c.chance / 2;
        EXPECT_EQ(50 - h < c.r && c.r < 50 + h, c.play) << c.chance << " " << c.r;
    }
    EXPECT_EQ(std::clamp(64 + (64 - 126) * 100 / 100, 0, 127), 2);
    EXPECT_EQ(std::clamp(64 + (64 - 0) * 100 / 100, 0, 127), 127);
}

TEST(EffectScheduler, ShortFadeNeverDivides) {
    Front f;
    SfxParams p = sfxBuiltinParams(0);
    p.fade = 5;  // under one frame at 60 frames a second
    EXPECT_EQ(sfxLoadSlot(12, p, 100), 1);
    EXPECT_EQ(sfxSlot(12)->fadeWanted, 0);
    EXPECT_EQ(sfxStartSlot(12), 1);
    EXPECT_EQ(sfxSlot(12)->fadeLevel, 0x20000);
}
