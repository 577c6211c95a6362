#include "cmt_rig.h"

#include "overlays/common/standin.h"
#include "phrase_writer.h"
#include "runtime/overlay.h"

#include <random>

namespace {

using crig::control;
using crig::Image;
using crig::itemWord;
using crig::itemWord2;

class Engine : public ::testing::Test {
protected:
    crig::Rig rig;
    Image img;
    u32 w[8] = {};
    ConditionBitset set{};
    void SetUp() override { cmtBitsetInit(&set, 64, w); }
    // One say of event 0 with the speaking flag cleared first, as the task pass would.
    int sayOnce(u32 event = 0) {
        cmtResetSayStateKeepLast();
        return cmtSay(event, &set, 1);
    }
    static void cmtResetSayStateKeepLast() {
        // Task 67 clears the flag at the end of a pass; the tests have no pass.
        CommentaryTask t{};
        cmtSpeakingDone(&t);
    }
};

TEST_F(Engine, ConditionBitsHaveTheirTwoSpecialNumbers) {
    struct { s32 size, words; } sizes[] = {{0, 1}, {1, 1}, {32, 1}, {33, 2}, {496, 16}};
    u32 s[16];
    for (auto c : sizes) {
        ConditionBitset b;
        cmtBitsetInit(&b, c.size, s);
        EXPECT_EQ(b.wordCount, c.words) << c.size;
        EXPECT_EQ(b.side, 255);
        EXPECT_EQ(b.subject, 255);
    }
    ConditionBitset e;
    cmtBitsetInit(&e, 0, s);
    EXPECT_TRUE(cmtBitsetTest(&e, 8191));
    EXPECT_EQ(cmtBitsetSet(&e, 8191, 1), 0);
    u32 big[256];
    ConditionBitset b;
    cmtBitsetInit(&b, 8192, big);
    EXPECT_EQ(cmtBitsetSet(&b, 7918, 1), 0);
    EXPECT_FALSE(cmtBitsetTest(&b, 7918));
    EXPECT_EQ(cmtBitsetSet(&b, 40, 1), 1);
    EXPECT_TRUE(cmtBitsetTest(&b, 40));
    EXPECT_EQ(cmtBitsetSet(&b, 40, 0), 0);
    EXPECT_FALSE(cmtBitsetTest(&b, 40));
    EXPECT_EQ(cmtBitsetSet(&set, 64, 1), 0);   // at the size: ignored
    EXPECT_FALSE(cmtBitsetTest(&set, 64));
}

TEST_F(Engine, TheGeneratorIsMt19937WithItsOwnCounting) {
    for (u32 seed : {0u, 1u, 5489u, 9999u}) {
        cmtRandSeed(seed);
        std::mt19937 ref(seed);
        for (int i = 0; i < 1500; ++i) ASSERT_EQ(cmtRandBelow(0xffffffffu), ref() % 0xffffffffu) << seed << " " << i;
    }
    cmtRandSeed(7);
    cmtRandBelow(10);
    const u32 at = cmtRandCursor();
    EXPECT_EQ(cmtRandBelow(0), 0u);   // takes no word
    EXPECT_EQ(cmtRandCursor(), at);
    std::mt19937 ref(7);
    ref();
    EXPECT_EQ(cmtRandBelow(1000), ref() % 1000);   // the next draw is the next word
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(cmtRandPercent(0), 0);
        EXPECT_EQ(cmtRandPercent(100), 1);
    }
}

TEST_F(Engine, TheRingHoldsThirtyOneAndDropsBackToBackRepeats) {
    for (int i = 1; i <= 31; ++i) EXPECT_EQ(cmtQueueSpeech(0, i, 0, 0), 1) << i;
    EXPECT_EQ(cmtQueueSpeech(0, 99, 0, 0), 0);
    EXPECT_EQ(cmtQueuedCount(), 31);
    cmtDrainSpeech();
    EXPECT_EQ(crig::gVoice.size(), 31u);
    EXPECT_EQ(crig::gVoice[0], (crig::Voice{0, 1, 0, 127, 0}));
    crig::gVoice.clear();
    // The repeat test reads the entry before the write index, drained or not.
    EXPECT_EQ(cmtQueueSpeech(0, 31, 0, 0), 0);
    EXPECT_EQ(cmtQueueSpeech(0, 0, 0, 0), 0);
    EXPECT_EQ(cmtQueueSpeech(0, 5, 10, 20), 1);
    EXPECT_EQ(cmtQueueSpeech(0, 5, 0, 0), 0);
    EXPECT_EQ(cmtQueueSpeech(13, 0, 0, 0), 1);
    EXPECT_EQ(cmtQueueSpeech(0, 5, 0, 0), 1);
    EXPECT_EQ(cmtQueueSpeech(14, 5, 0, 0), 1);   // a command carrying sample 5
    EXPECT_EQ(cmtQueueSpeech(0, 5, 0, 0), 0);
    cmtDrainSpeech();
    const std::vector<crig::Voice> want = {{0, 5, 20, 127, 10}, {13, 0, 0, 0, 0}, {0, 5, 0, 127, 0}, {14, 5, 0, 0, 0}};
    EXPECT_EQ(crig::gVoice, want);
}

TEST_F(Engine, AModeEightListPlaysOneItemASayAndRetires) {
    const u32 list = img.node(control(1, 8), {img.say(100), img.say(101), img.say(102)});
    Image::root(0, list);
    for (int i = 0; i < 4; ++i) sayOnce();
    cmtDrainSpeech();
    EXPECT_EQ(crig::Rig::samples(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(cmtSay(0, &set, 1), 0);
}

TEST_F(Engine, AModeFiveBranchNeverRepeatsItsPickAndAlwaysTakesAnOnlyChild) {
    const u32 a = img.node(control(1, 2), {img.say(200)});
    const u32 b = img.node(control(1, 2), {img.say(201)});
    Image::root(0, img.node(control(2, 5), {a, b}));
    Image::root(1, img.node(control(2, 5), {img.node(control(1, 2), {img.say(300)})}));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(sayOnce(0), 1);
        cmtDrainSpeech();
    }
    std::vector<int> s = crig::Rig::samples();
    for (size_t i = 1; i < s.size(); ++i) EXPECT_NE(s[i], s[i - 1]) << i;
    crig::gVoice.clear();
    for (int i = 0; i < 3; ++i) {
        // A repeated sample is dropped by the ring, so drain and mark a command between.
        ASSERT_EQ(sayOnce(1), 1);
        cmtQueueSpeech(13, 0, 0, 0);
    }
    cmtDrainSpeech();
    EXPECT_EQ(crig::Rig::samples(), (std::vector<int>{300, 0, 300, 0, 300, 0}));
}

TEST_F(Engine, ModeTenStopsAtTheFirstFailureAndBranchesCountWhatTheyWalked) {
    // The middle item fails: its enable bits are clear.
    const u32 bad = img.item(0, itemWord2(100, 0), 401);
    Image::root(0, img.node(control(1, 10), {img.say(400), bad, img.say(402)}));
    const u32 ok1 = img.node(control(1, 2), {img.say(500)});
    const u32 fails = img.node(control(1, 2), {bad});
    const u32 ok3 = img.node(control(1, 2), {img.say(502)});
    Image::root(1, img.node(control(2, 10), {ok1, fails, ok3}));
    EXPECT_EQ(sayOnce(0), 0);
    EXPECT_EQ(sayOnce(1), 1);
    cmtDrainSpeech();
    EXPECT_EQ(crig::Rig::samples(), (std::vector<int>{400, 500}));
}

TEST_F(Engine, FrequencyZeroSaysNothingAndSilenceIsAwaitedUnlessNoWait) {
    Image::root(0, img.node(control(1, 2), {img.say(600)}));
    Image::root(1, img.node(control(1, 2, 8191, true), {img.say(601)}));
    crig::Rig::soundSettings()[1] = 0;
    EXPECT_EQ(sayOnce(0), 0);
    crig::Rig::soundSettings()[1] = 1;
    EXPECT_EQ(sayOnce(0), 1);   // frequency bit 26 is set too
    // The speaking flag now stands until task 67 runs.
    EXPECT_EQ(cmtSpeakingFlag(), 1);
    EXPECT_EQ(cmtSay(0, &set, 1), 0);
    EXPECT_EQ(cmtSay(1, &set, 1), 1);   // the node does not wait
    set.noWait = 1;
    cmtQueueSpeech(13, 0, 0, 0);
    EXPECT_EQ(cmtSay(0, &set, 1), 1);   // the caller does not wait
    EXPECT_EQ(cmtSay(kEventNone, &set, 1), 0);
    EXPECT_EQ(cmtSay(500, &set, 1), 0);
}

TEST_F(Engine, TheNoRepeatEventsNeverUseOneLeafTwiceInARow) {
    // Event 2 is tree 7 in phrase set 0.
    ASSERT_EQ(cmtEventTreeIndex(2, 0), 7);
    const u32 a = img.node(control(1, 2), {img.say(700)});
    const u32 b = img.node(control(1, 2), {img.say(701)});
    Image::root(7, img.node(control(2, 7), {a, b}));   // random child, repeats allowed
    set.noWait = 1;
    u32 prev = 0;
    for (int i = 0; i < 30; ++i) {
        cmtResetSpeech();
        crig::gVoice.clear();
        const int r = cmtSay(2, &set, 1);
        cmtDrainSpeech();
        if (r) {
            const u32 s = u32(crig::gVoice.at(0)[1]);
            EXPECT_NE(s, prev) << i;
            prev = s;
        }
    }
    // An ordinary say clears the last node, and the predicate says so.
    Image::root(0, img.node(control(1, 2), {img.say(702)}));
    EXPECT_EQ(cmtSay(0, &set, 1), 1);
    EXPECT_EQ(cmtLastNodeHasBit(8191), 7645u);
}

TEST_F(Engine, ItemOrdersQueueTheirParts) {
    // V1 from family C (kind 7, x 1): a sample from 140709 upward, never 140714.
    CommentaryContext* c = cmtGetContext();
    c->familyC[1] = 140709;
    c->familyCRange[1] = 7;
    set.noWait = 1;
    // Trees hang under events 0, 1, 2, 26 and one more event of set 0.
    u32 fifth = 0;
    for (u32 e = 3; e < kEventCount && !fifth; ++e)
        if (e != 26 && cmtEventTreeIndex(e, 0) != kNoTree) fifth = e;
    const u32 events[] = {0, 1, 2, 26, fifth};
    const u32 items[] = {
        // Order 1 with V1 absent and P1 100: M without a draw, gap gA + d1, lead d2.
        img.item(itemWord(1), itemWord2(100, 0), 800, 30, 40),
        // Order 1 with V1 present: V1 (d1, 0), then M at gA.
        img.item(itemWord(1, 0, 7, 1), itemWord2(100, 0), 801, 30, 40),
        // Order 3 with P2 0: M only, at d1.
        img.item(itemWord(3, 0, 7, 1), itemWord2(100, 0), 802, 30, 40),
        // Order 0 queues nothing.
        img.item(itemWord(0), itemWord2(100, 0), 803),
        // Operation 2 asks for command 13.
        img.item(itemWord(2), itemWord2(100, 0), 0x02000000),
    };
    for (u32 i = 0; i < 5; ++i) {
        Image::root(cmtEventTreeIndex(events[i], 0), img.node(control(1, 2), {items[i]}, 100, 0, 500, 0, 70, 0));
        cmtSay(events[i], &set, 1);
    }
    cmtDrainSpeech();
    ASSERT_EQ(crig::gVoice.size(), 5u);
    EXPECT_EQ(crig::gVoice[0], (crig::Voice{0, 800, 70, 127, 530}));
    EXPECT_GE(crig::gVoice[1][1], 140709);
    EXPECT_LE(crig::gVoice[1][1], 140715);
    EXPECT_NE(crig::gVoice[1][1], 140714);
    EXPECT_EQ(crig::gVoice[1][4], 500);
    EXPECT_EQ(crig::gVoice[2], (crig::Voice{0, 801, 70, 127, 30}));
    EXPECT_EQ(crig::gVoice[3], (crig::Voice{0, 802, 0, 127, 500}));
    EXPECT_EQ(crig::gVoice[4], (crig::Voice{13, 0, 70, 0, 0}));   // order 2: M at gap B, lead d2
}

TEST_F(Engine, ADamagedImageIsNoTree) {
    set.noWait = 1;
    const u32 good = img.node(control(1, 2), {img.say(900)});
    struct Case {
        const char* what;
        u32 root;
    } cases[] = {
        {"root past the image", crig::kImage + crig::kImageSize + 64},
        {"root in the last bytes", crig::kImage + crig::kImageSize - 8},
        {"children past the image", img.node(control(2, 2), {good})},
        {"a cycle", 0},
        {"a deep chain", 0},
    };
    Image::w32(cases[2].root + 16, crig::kImage + crig::kImageSize - 2);
    const u32 loop = img.node(control(2, 2), {good});
    Image::w32(Image::r32(loop + 16), loop);   // its own child
    cases[3].root = loop;
    u32 chain = good;
    for (int i = 0; i < 40; ++i) chain = img.node(control(2, 2), {chain});
    cases[4].root = chain;
    for (const Case& c : cases) {
        Image::root(0, c.root);
        EXPECT_EQ(cmtFindPhraseTree(0, 0, 0), 0u) << c.what;
        EXPECT_EQ(cmtSay(0, &set, 1), 0) << c.what;
    }
    Image::root(0, good);
    EXPECT_EQ(cmtFindPhraseTree(0, 0, 0), good);
    // Row 10 has no root array; event 4 no tree in any set.
    EXPECT_EQ(cmtFindPhraseTree(2, 10, 0), 0u);
    EXPECT_EQ(cmtFindPhraseTree(0, 0, 4), 0u);
}

TEST_F(Engine, AModeSixBranchTakesSixteenCandidatesAtMost) {
    set.noWait = 1;
    std::vector<u32> kids;
    for (u32 i = 0; i < 40; ++i) kids.push_back(img.node(control(1, 2), {img.say(1000 + i)}));
    Image::root(0, img.node(control(2, 6), kids));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(cmtSay(0, &set, 1), 1);
        cmtDrainSpeech();
        cmtQueueSpeech(13, 0, 0, 0);
    }
    for (int s : crig::Rig::samples()) {
        if (s) {
            EXPECT_LT(s, 1016);
        }
    }
}

TEST_F(Engine, TheTableRowsAndLanguagesAreTheTellingOnes) {
    const u8 rows[][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {4, 254, 254, 254}, {2, 7, 15, 16}, {26, 12, 254, 254},
                          {85, 254, 2, 2}};
    for (auto r : rows)
        for (u32 s = 0; s < 3; ++s) EXPECT_EQ(cmtEventTreeIndex(r[0], s), r[s + 1]) << int(r[0]) << " set " << s;
    u32 counts[3] = {}, top[3] = {};
    for (u32 e = 0; e < kEventCount; ++e)
        for (u32 s = 0; s < 3; ++s)
            if (cmtEventTreeIndex(e, s) != kNoTree) {
                counts[s]++;
                top[s] = std::max<u32>(top[s], cmtEventTreeIndex(e, s));
            }
    EXPECT_EQ(counts[0], 89u);   // the award scene's ten events among them
    EXPECT_EQ(counts[1], 134u);
    EXPECT_EQ(counts[2], 108u);
    EXPECT_EQ(top[0], 244u);   // the change line sits apart from the rest
    EXPECT_EQ(top[1], 135u);
    EXPECT_EQ(top[2], 172u);
    EXPECT_EQ(cmtPhraseLanguage(7).overlay, cmtPhraseLanguage(0).overlay);
    EXPECT_EQ(cmtPhraseLanguage(7).row, 0);
    EXPECT_EQ(cmtPhraseLanguage(5).row, 9);
    EXPECT_EQ(cmtPhraseLanguage(5).phraseSet, 1);
    EXPECT_EQ(cmtPhraseLanguage(3).overlay, 61);   // realconditionI
}

}  // namespace

namespace {

// The sample disc's phrase image of one language in area 15, its row in the
// context and the generator at its fixed seed.
bool useSampleImage(const char* name, s32 row) {
    const StandIn* s = stiFind(name);
    if (!s) return false;
    const std::vector<u8> img = phw::phraseImageBuild(*s);
    const u32 base = ovlAreaFixedBase(kPhraseArea);
    std::memcpy(mem::ptr<void>(base), img.data(), img.size());
    cmtUsePhraseImage(base, u32(img.size()));
    cmtGetContext()->row = row;
    cmtRandSeed(5489);
    return true;
}

// A say on the sample disc's Italian image: the drain's requests, as the voice
// channel receives them, for the generator's fixed seed.
TEST(SampleImage, EventTwoSaysItsGoldenLines) {
    crig::Rig rig;
    ASSERT_TRUE(useSampleImage("realconditionI", 3));
    u32 w[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 19, w);
    // Event 2 says the long-ball line with bit 18, the plain line without. It is a
    // no-repeat event: a say that comes to the leaf said last says nothing.
    std::vector<int> results;
    for (bool longBall : {true, false, false}) {
        set.noWait = 1;
        cmtBitsetSet(&set, 18, longBall);
        results.push_back(cmtSay(2, &set, 1));
        cmtQueueSpeech(13, 0, 0, 0);
    }
    cmtDrainSpeech();
    EXPECT_EQ(results, (std::vector<int>{1, 1, 0}));
    const crig::Voice a = {0, int(phw::kLineFirst + 1), 100, 127, 150}, b = {0, int(phw::kLineFirst), 100, 127, 150},
                      stop = {13, 0, 0, 0, 0};
    const std::vector<crig::Voice> golden = {a, stop, b, stop, stop};
    EXPECT_EQ(crig::gVoice, golden);
}

// Event 0 of the sample set is the cut: with bit 0 it stops the queued speech
// (voice command 14, the phrase playing finishes) even while the commentator
// speaks; without it, it says nothing.
TEST(SampleImage, EventZeroCutsTheQueuedSpeechWhileHeSpeaks) {
    crig::Rig rig;
    ASSERT_TRUE(useSampleImage("realconditionS", 4));
    u32 w[1];
    ConditionBitset set;
    cmtBitsetInit(&set, 19, w);
    set.noWait = 1;
    ASSERT_EQ(cmtSay(2, &set, 1), 1);   // he speaks
    cmtDrainSpeech();
    crig::gVoice.clear();
    EXPECT_EQ(cmtSayEvent0(0), 0);
    EXPECT_EQ(cmtSayEvent0(1), 1);
    cmtDrainSpeech();
    ASSERT_EQ(crig::gVoice.size(), 1u);
    EXPECT_EQ(crig::gVoice[0][0], 14);   // the command
    EXPECT_EQ(crig::gVoice[0][1], 0);    // and no sample
}

// The ending's award-scene events each come to their line in the sample set
// of the program's default language.
TEST(SampleImage, TheEndingEventsSayTheirLines) {
    crig::Rig rig;
    ASSERT_TRUE(useSampleImage("realconditionS", 4));
    struct Case {
        u32 event;
        s32 bit;   // -1: said without a set, as the ending's rows say them
        u32 line;
    } cases[] = {{107, 1, 100}, {107, 2, 101}, {108, -1, 102}, {109, -1, 103}, {110, -1, 104}, {111, -1, 105},
                 {112, -1, 106}, {113, -1, 107}, {114, -1, 108}, {142, -1, 109}, {145, -1, 110}};
    for (const Case& c : cases) {
        crig::gVoice.clear();
        u32 w[1];
        ConditionBitset set;
        cmtBitsetInit(&set, 6, w);
        if (c.bit >= 0) cmtBitsetSet(&set, c.bit, 1);
        EXPECT_EQ(cmtSay(c.event, c.bit >= 0 ? &set : nullptr, 1), 1) << c.event;
        cmtDrainSpeech();
        EXPECT_EQ(crig::Rig::samples(), (std::vector<int>{int(phw::lineSample(c.line))})) << c.event;
        cmtQueueSpeech(13, 0, 0, 0);
        cmtDrainSpeech();
    }
}

}  // namespace
