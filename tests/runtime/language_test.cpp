/*
 * Checks the language lists, the step from the language setting to a system code, and the choice
 * of a font for the text language. The fixture resets the settings and builds both lists before
 * each test. Tests then choose a language with cfgSet(1, id) and ask for the result. The font test
 * also boots the console and hooks the loading, so one call is enough to see which fonts came in.
 */
#include "gfx2d/font.h"
#include "runtime/language.h"
#include "runtime/settings.h"
#include "support/console_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fonts arrive at once: an empty 16-level font file goes straight into the slot.
void instantFont(int, u32, FontSlot* slot) {
    // 16 + 432 + 64 = 512 bytes. The offsets written below, 16 and 448, are the ends of the first
    // two parts.
    constexpr u32 kSize = 16 + 54 * 8 + 64;
    auto* f = static_cast<u8*>(memAllocAny(kSize));
    std::memset(f, 0, kSize);
    f[2] = 8;
    f[3] = 12;
    wrU32(f + 4, 16);
    wrU32(f + 8, 16 + 54 * 8);
    wrU16(f + 12, 16);
    fontRelocate(slot, f, kSize);
}

struct LanguageLists : ::testing::Test {
    void SetUp() override {
        sysSettingsResetForTest();
        rtbLangListBuild();
    }
};

TEST_F(LanguageLists, BuildGivesBothListsAndDefaults) {
    const int ids[4] = {4, 3, 10, 13};
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(rtbLangListCount(l), 4);
        EXPECT_EQ(rtbLangListDefault(l), 4);
        EXPECT_EQ(rtbLangListDefaultRow(l), 5);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(rtbLangListEntry(l, k), ids[k]);
    }
    EXPECT_EQ(rtbLangListEntry(0, 2), 10);
    EXPECT_EQ(rtbLangListEntry(1, 7), 4);    // past the count: entry 0
    EXPECT_EQ(rtbLangListEntry(1, 256 + 1), 3);  // k taken as a byte
    EXPECT_EQ(rtbLangListHas(1, 13), 1);
    EXPECT_EQ(rtbLangListHas(1, 0), 0);
    EXPECT_EQ(rtbLangListHasRow(0, 5), 1);
    EXPECT_EQ(rtbLangListHasRow(0, 4), 1);
    EXPECT_EQ(rtbLangListHasRow(0, 1), 0);
    EXPECT_EQ(langArchiveRow(4), 5);
}

TEST_F(LanguageLists, ClearZeroesEverything) {
    rtbLangListClear();
    for (int l = 0; l < 2; ++l) {
        EXPECT_EQ(rtbLangListCount(l), 0);
        EXPECT_EQ(rtbLangListDefault(l), 0);
        EXPECT_EQ(rtbLangListHas(l, 4), 0);
    }
}

TEST_F(LanguageLists, SystemCodeForEveryGameLanguage) {
    // Languages 9, 13 and 17 resolve through the system language (English,
    // not in list 1) to the first listed entry, Spanish (system code 3).
    const int expected[19] = {1, 2, 4, 5, 3, 0, 9, 10, 1, 3, 7, 3, 8, 3, 1, 6, 7, 3, 11};
    for (int id = 0; id < 19; ++id) {
        cfgSet(1, u32(id));
        EXPECT_EQ(rtbSysLanguage(), expected[id]) << id;
    }
    // The direct lookup has no fall-back: id 9 gives -1 here, while the loop above got 3 for it.
    EXPECT_EQ(rtbSysLanguageOf(9), -1);
    EXPECT_EQ(rtbSysLanguageOf(19), -1);
    EXPECT_EQ(rtbSysLanguageOf(-1), -1);
}

TEST_F(LanguageLists, ReloadFontPicksByTextLanguage) {
    rig::bootConsole(0x08900000, 0x08A00000);
    fontSysInit(0);
    fontInitTable(37, fontDefinitionTable());
    fontSetLoadHook(instantFont);
    struct { u32 lang; int font; } cases[] = {{7, 36}, {6, 35}, {5, 34}, {4, 34}};
    for (auto c : cases) {
        // All four fonts go out before each round, so a loaded one can only come from this round's
        // call.
        for (int f : {23, 34, 35, 36}) {
            fontUnlock(f);
            fontUnload(f);
        }
        cfgSet(1, c.lang);
        EXPECT_EQ(rtbReloadLangFont(), 1);
        EXPECT_EQ(fontIsLoaded(c.font), 1) << c.lang;
        EXPECT_EQ(fontIsLoaded(23), 1);
        for (int f : {34, 35, 36}) {
            if (f != c.font) {
                EXPECT_EQ(fontIsLoaded(f), 0);
            }
        }
    }
    // Already loaded: nothing changes, font 23 stays as it is.
    fontUnlock(23);
    // The last round left font 34 in for language 4, and that alone satisfies the reload.
    fontUnload(23);
    EXPECT_EQ(rtbReloadLangFont(), 1);
    EXPECT_EQ(fontIsLoaded(23), 0);
    // The hook outlives the test unless it is taken out.
    fontSetLoadHook(nullptr);
    rig::haltConsole();
}

}  // namespace
