// The name text lists: blank and missing strings, the shrink to a width
// limit and its floor, the player entry bounds and the 16 x 16 default, the
// captions by text language and their rebuild that frees the old list, and
// the build job's no-build bit.
#include "gfx2d/g2d_rig.h"

#include "font_writer.h"
#include "football/name_text_lists.h"
#include "gfx2d/font.h"
#include "gfx2d/sprite.h"
#include "gfx2d/message_files.h"
#include "gfx2d/text_rig.h"
#include "gfx2d/text_texture.h"
#include "match/match_host.h"
#include "match/match_players.h"
#include "runtime/heap.h"
#include "runtime/match_sequences.h"
#include "runtime/settings.h"

#include <cstring>
#include <string>

namespace {

constexpr int kFont = 23, kWide = 24, kAdvance = 10;

struct NameTexts : g2d::Rig {
    void SetUp() override {
        Rig::SetUp();
        fontSysInit(0);
        fontInitTable(kFontDefCount, fontDefinitionTable());
        ASSERT_TRUE(textrig::attachFont(kFont, textrig::boxFont(textrig::asciiCodes(), kAdvance, 16)));
        ntxListsForget();
        const auto msgs = msgw::writeMessages({{0x0b,
                                                {{0x20, 0, "B"},
                                                 {0x21, 0, "AA"},
                                                 {0x22, 0, "CCC"},
                                                 {0x2c, 0, "DDDD"},
                                                 {0x2d, 0, "EEEEE"}}}},
                                              false);
        void* m = memAllocAny(u32(msgs.size()));
        std::memcpy(m, msgs.data(), msgs.size());
        ASSERT_EQ(msgBuildTable(0x3DA00, m, u32(msgs.size()), memGetCurrentHeap()), 1);
    }
    void TearDown() override {
        ntxFreeAll();
        msgUnloadAll();
        sysSettings().word[1] = 0;
        Rig::TearDown();
    }
    static int widthAt(const char* s, int px) {
        ttxSetLetterSpacing(s8(px));
        TextTexture* t = ttxCreate(kFont, 0, 0, s);
        const int w = t ? t->texelWidth : -1;
        ttxFree(t);
        ttxSetLetterSpacing(0);
        return w;
    }
};

TEST_F(NameTexts, BlankStringsRenderAsOneSpaceAndGettersStopAtTheCount) {
    const char* s[3] = {"AB", "", nullptr};
    NtxList* l = ntxListCreate(s, 3, kFont, 0, 0, 0, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ntxListCount(l), 3);
    const int space = widthAt(" ", 0);
    EXPECT_EQ(ntxListWidth(l, 1), f32(space));
    EXPECT_EQ(ntxListWidth(l, 2), f32(space));
    EXPECT_GT(ntxListWidth(l, 0), f32(space));
    EXPECT_EQ(ntxListItem(l, 3), nullptr);
    EXPECT_EQ(ntxListItem(l, -1), nullptr);
    EXPECT_EQ(ntxListWidth(l, 3), 0.0f);
    ntxListFree(l);
    ntxListFree(nullptr);
    EXPECT_EQ(ntxListCount(nullptr), 0);
}

TEST_F(NameTexts, ALongNameShrinksToTheFirstSpacingThatFitsButNoTighterThanEleven) {
    const std::string fits(15, 'W'), never(30, 'W');
    ASSERT_GT(widthAt(fits.c_str(), -1), 128);
    int want = -1;
    while (widthAt(fits.c_str(), want) > 128) --want;
    ASSERT_GE(want, -10);
    const char* s[1] = {fits.c_str()};
    NtxList* l = ntxListCreate(s, 1, kFont, 0, 0, -1, 128);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ntxListWidth(l, 0), f32(widthAt(fits.c_str(), want)));
    ntxListFree(l);
    // in a wide face a long name is still too wide at -10: it is drawn at -11
    ASSERT_TRUE(textrig::attachFont(kWide, textrig::boxFont(textrig::asciiCodes(), 16, 16)));
    const char* w[1] = {never.c_str()};
    l = ntxListCreate(w, 1, kWide, 0, 0, -1, 128);
    ASSERT_NE(l, nullptr);
    auto wideAt = [&](int px) {
        ttxSetLetterSpacing(s8(px));
        TextTexture* t = ttxCreate(kWide, 0, 0, never.c_str());
        const int v = t->texelWidth;
        ttxFree(t);
        ttxSetLetterSpacing(0);
        return v;
    };
    ASSERT_GT(wideAt(-10), 128);
    EXPECT_EQ(ntxListWidth(l, 0), f32(wideAt(-11)));
    ntxListFree(l);
    // the spacing is left at 0 for everyone else
    EXPECT_EQ(widthAt(fits.c_str(), 0), int(fits.size()) * kAdvance);
    TextTexture* t = ttxCreate(kFont, 0, 0, fits.c_str());
    EXPECT_EQ(t->texelWidth, int(fits.size()) * kAdvance);
    ttxFree(t);
}

TEST_F(NameTexts, PlayerEntriesBySideAndSlotWithTheDefaultOutside) {
    for (u32 e = 0; e < 64; ++e)
        if (MatchPlayer* p = mchPlayer(e / 32, e % 32)) std::snprintf(p->name, sizeof p->name, "P%u", unsigned(e));
    ASSERT_EQ(ntxBuildPlayerNames(), 1);
    EXPECT_EQ(ntxBuildPlayerNames(), 0);   // made once
    const NtxList* names = ntxPlayerList(0);
    EXPECT_EQ(ntxListCount(names), 64);
    f32 uv[4][3] = {}, w = 0, h = 0;
    EXPECT_EQ(ntxPlayerNameEntry(1, 31, uv, 0, &w, &h), ntxListEntry(names, 63, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ntxPlayerNameItem(1, 31), ntxListItem(names, 63));
    EXPECT_EQ(ntxPlayerNameEntry(1, 32, uv, 0, &w, &h), nullptr);
    EXPECT_EQ(ntxPlayerNameEntry(0, 32, uv, 0, &w, &h), nullptr) << "not side 1's first";
    EXPECT_EQ(w, 16.0f);
    EXPECT_EQ(h, 16.0f);
    EXPECT_EQ(ntxPlayerNameItem(2, 0), nullptr);
    EXPECT_EQ(ntxPlayerNameItem(0, -1), nullptr);
    // a sprite of the name in a sprite list, the name's texture and size; none past entry 63
    SpriteList* list = sprListNew();
    Sprite* s = ntxPlayerNameSprite(list, 1, 31);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(sprGetTexture(s), ntxListEntry(names, 63, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ntxPlayerNameSprite(list, 1, 32), nullptr);
    EXPECT_EQ(ntxPlayerNameSprite(nullptr, 0, 0), nullptr);
    sprListFree(list);
}

TEST_F(NameTexts, CaptionsFollowTheTextLanguageAndTheirRebuildFreesTheOldList) {
    struct Case {
        u32 language;
        const char* first;
        const char* second;
    } cases[] = {{5, "AA", "B"}, {3, "DDDD", "EEEEE"}};
    for (const Case& c : cases) {
        sysSettings().word[1] = c.language;
        ntxBuildAll();
        const NtxList* cap = ntxHudList(2);
        ASSERT_EQ(ntxListCount(cap), 3);
        EXPECT_EQ(ntxListWidth(cap, 0), f32(widthAt(c.first, 0))) << c.language;
        EXPECT_EQ(ntxListWidth(cap, 1), f32(widthAt(c.second, 0))) << c.language;
        EXPECT_EQ(ntxListWidth(cap, 2), f32(widthAt("CCC", 0)));
    }
    // the pool holds 500 text pictures: a rebuild that kept the old list would run it dry
    for (int i = 0; i < 200; ++i) ntxBuildAll();
    for (int k = 0; k < 3; ++k) EXPECT_NE(ntxListItem(ntxHudList(2), k), nullptr) << k;
    EXPECT_EQ(ntxHudList(6), ntxHudList(0));
    EXPECT_EQ(ntxDigitItem(3, 2), nullptr);
}

// Mode code's lines are made again from what it wrote; while the match is
// paused heap 11 takes none of the fall-back blocks and is open again after.
TEST_F(NameTexts, TextLinesRebuildFromTheirLinesAndKeepOffHeap11WhilePaused) {
    memCreateHeap(11, 0x08C00000, 0x08D00000);
    char* lines = ntxTextLines();
    std::strcpy(lines, "Half time");
    std::strcpy(lines + kNtxTextLineSize, "AB 1 - 0 C");
    ntxRebuildTextLines();
    const NtxList* list = ntxHudList(3);
    ASSERT_EQ(ntxListCount(list), kNtxTextLines);
    EXPECT_EQ(memHeapOfPointer(list), 11) << "heap 11 takes fall-back blocks while play runs";
    EXPECT_EQ(ntxListWidth(list, 1), f32(widthAt("AB 1 - 0 C", 0)));
    EXPECT_EQ(ntxListWidth(list, 2), f32(widthAt(" ", 0))) << "an empty line is one space";

    std::strcpy(lines + kNtxTextLineSize, "ABC 10 - 0 D");
    mchSetPauseState(1);
    ntxRebuildTextLines();
    mchSetPauseState(0);
    list = ntxHudList(3);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(memHeapOfPointer(list), 11);
    EXPECT_NE(memHeapOfPointer(list->items), 11);
    EXPECT_GT(memGetLimit(11), 0u) << "open again";
    EXPECT_EQ(ntxListWidth(list, 1), f32(widthAt("ABC 10 - 0 D", 0)));
    f32 uv[4][3], w = 0, h = 0;
    EXPECT_NE(ntxTextLineEntry(0, uv, 0, &w, &h), nullptr);
    EXPECT_EQ(w, f32(widthAt("Half time", 0)));
    ntxFreeAll();
    memDestroyHeap(11);
}

TEST_F(NameTexts, AJobThatMayNotBuildUnloadsWhatItFoundAndBuildsNothing) {
    NtxJob job{1, u32(kFont), 0x3DA00, 0, u8(kNtxRunning | kNtxNoBuild)};
    int calls = 0;
    while (!ntxBuildStep(&job) && calls < 10) ++calls;
    EXPECT_EQ(job.flags & kNtxRunning, 0);
    EXPECT_EQ(ntxPlayerNamesReady(), 0);
    EXPECT_EQ(job.font, 0u);
    EXPECT_EQ(job.msgFile, 0u);
    EXPECT_EQ(fontIsLoaded(kFont), 0);
    EXPECT_EQ(msgFindTable(0x3DA00), nullptr);
}

TEST_F(NameTexts, AJobWithItsFilesPresentBuildsAndKeepsThem) {
    NtxJob job{0, u32(kFont), 0x3DA00, 0, kNtxRunning};
    int calls = 0;
    while (!ntxBuildStep(&job) && calls < 10) ++calls;
    EXPECT_EQ(job.flags & kNtxRunning, 0);
    EXPECT_EQ(ntxPlayerNamesReady(), 1);
    EXPECT_NE(ntxStadiumNameItem(), nullptr);
    EXPECT_EQ(ntxListCount(ntxPlayerList(1)), 64);
    EXPECT_EQ(fontIsLoaded(kFont), 1);
    EXPECT_NE(msgFindTable(0x3DA00), nullptr);
    // a second job finds the names and finishes at once
    NtxJob again{0, u32(kFont), 0x3DA00, 0, kNtxRunning};
    EXPECT_EQ(ntxBuildStep(&again), 1);
}

// The match loading's team-image texts: a message file that is not on the
// disc gives up after its one failed load, and the loading's screens step
// goes on past the texts.
TEST_F(NameTexts, TheMatchLoadingGoesOnWithoutItsTextFile) {
    msgUnloadAll();
    mldResetForTest();
    MldHooks h{};
    h.imageTextsStart = ntxMatchTextsStart;
    h.imageTextsStep = ntxMatchTextsStep;
    mldSetHooks(h);
    int calls = 0;
    while (!mldScreens() && calls < 50) ++calls;
    EXPECT_LT(calls, 50);
    EXPECT_EQ(ntxPlayerNamesReady(), 0);
    EXPECT_EQ(msgFindTable(0x3DA00), nullptr);
    EXPECT_EQ(ntxMatchTextsStep(), 1);
    mldResetForTest();
}

}  // namespace
