// Language tables, font aliases and character flags.
#include "console/utility.h"
#include "font_writer.h"
#include "gfx2d/char_flags.h"
#include "gfx2d/message_files.h"
#include "runtime/language.h"
#include "text_rig.h"

namespace {

using textrig::TextTest;

// Setting 1 holds the language, and each row sets it before the lookup. One slot can name
// different files: message slot 2 is 0x30002 under language 3 and 0x30005 under language 4. Slots
// 60 and -1 come back unchanged as the id.
TEST_F(TextTest, LanguageSlots) {
    struct { u32 lang; int slot; u32 id; } msg[] = {
        {3, 2, 0x30002}, {4, 2, 0x30005}, {10, 5, 0x30004}, {0, 31, 0x3001F}, {0, 32, 0x30022},
        {0, 48, 0x30032}, {0, 49, 0x30020}, {0, 50, 0x30021}, {0, 60, 60}, {0, -1, u32(-1)},
    };
    for (auto c : msg) {
        cfgSet(1, c.lang);
        EXPECT_EQ(langFileId(c.slot), c.id) << c.lang << " " << c.slot;
    }
    // Several rows are 0x30033 plus the slot: slot 23 (0x17) gives 0x3004A under language 0, while
    // language 4 gets 0x3004F for it. Slot -1 is not passed through as it is for messages; it
    // gives 0x17C12, the same id as slot 612.
    struct { u32 lang; int slot; u32 id; } tex[] = {
        {10, 23, 0x3004E}, {4, 23, 0x3004F}, {0, 23, 0x3004A}, {0, 118, 0x289}, {0, 612, 0x17C12},
        {4, 100, 0x30096}, {10, 28, 0x3004F}, {4, 28, 0x3004E}, {10, 112, 0x300A3}, {13, 204, 0x300FF},
        {3, 204, 0x300FE}, {4, 337, 0x28B}, {0, 337, 0x30033 + 337}, {0, -1, 0x17C12},
    };
    for (auto c : tex) {
        cfgSet(1, c.lang);
        EXPECT_EQ(langTexFileId(c.slot), c.id) << c.lang << " " << c.slot;
    }
}

TEST_F(TextTest, LanguageResolveFallsBackToTheSystemLanguage) {
    rtbLangListBuild();   // list 1: 4, 3, 10, 13
    // The setting and the system language are numbered differently: system 5 resolves to 3 and
    // system 7 to 10. Systems 4 and 3 both end at 4, the first by falling back to the head of the
    // list, the second by a match.
    struct { u32 lang; int system; int want; } cases[] = {
        {2, 4, 2},    // a listed language stays
        {8, 1, 8},
        {16, 1, 16},  // not listed, not one of 9, 13, 17
        {9, 4, 4},    // German is not in list 1: the first listed entry
        {9, 3, 4},    // Spanish is
        {17, 5, 3},   // Italian is
        {9, 7, 10},   // Portuguese is
    };
    for (auto c : cases) {
        cfgSet(1, c.lang);
        utility::setLanguage(c.system);
        EXPECT_EQ(langResolve(), c.want) << c.lang << " " << c.system;
    }
}

TEST_F(TextTest, MappedMessagesAndTheLanguageTable) {
    // An id has the group in its upper 16 bits and the entry in the lower, so this file holds
    // 0x50003C and 0x6C000D. It has no text for 0x6C000C, which must therefore be reached through
    // the mapping.
    std::vector<u8> file = msgw::writeMessages({{0x50, {{0x3C, 0, "mapped"}}}, {0x6C, {{0x0D, 0, "own"}}}});
    void* block = memAllocAny(u32(file.size()));
    std::memcpy(block, file.data(), file.size());
    ASSERT_EQ(msgBuildTable(0x30024, block, u32(file.size()), memGetCurrentHeap()), 1);
    EXPECT_STREQ(msgGetTextMapped(0x6C000C), "mapped");
    EXPECT_EQ(langMappedId(0x6C000D), 0x50003Du);
    EXPECT_STREQ(msgGetTextMapped(0x50003C), "mapped");   // not a key: its own text
    cfgSet(1, 2);
    // The call takes no table id: with language 2 set it removes table 0x30024, built above, and
    // returns 34.
    EXPECT_EQ(langUnloadMsgTable(), 34);
    EXPECT_EQ(msgFindTable(0x30024), nullptr);
    cfgSet(1, 3);
    EXPECT_EQ(langFileId(38), 0x30028u);
}

TEST_F(TextTest, FontAliases) {
    const f32 small[2] = {0.8f, 0.8f};
    EXPECT_EQ(fontAliasAdd(23, 23, "xxx", nullptr, 0), 0);
    EXPECT_EQ(fontAliasAdd(37, 50, "xxx", nullptr, 0), 0);
    EXPECT_EQ(fontAliasAdd(23, 41, "wim", nullptr, 4), 1);
    EXPECT_EQ(fontAliasAdd(23, 42, "wis", small, 4), 1);
    EXPECT_EQ(fontAliasAdd(23, 32, "clm", nullptr, 0), 1);
    EXPECT_FLOAT_EQ(fontAliasSlant(41), 4.0f);
    // The alias scale shrinks the slant as well: 4 * 0.8 = 3.2. Font 41 has no scale and keeps the
    // full 4.
    EXPECT_FLOAT_EQ(fontAliasSlant(42), 3.2f);
    EXPECT_FLOAT_EQ(fontAliasSlant(5), 0.0f);
    EXPECT_EQ(fontAliasFind(42)->state, 2);
    EXPECT_EQ(fontIdByName("vqb"), 25);
    EXPECT_EQ(fontIdByName("wis"), 42);
    EXPECT_EQ(fontIdByName("clm"), 32);
    EXPECT_EQ(fontIdByName("nop"), 0);
    EXPECT_STREQ(fontGetName(42), "wis");
    EXPECT_STREQ(fontGetName(24), "vql");
    EXPECT_STREQ(fontGetName(99), "---");
    EXPECT_EQ(fontGetName(0), nullptr);
    // the redirection 32 -> 23: font 32 reports the state of font 23
    EXPECT_EQ(fontIsLoaded(32), 0);
    ASSERT_TRUE(textrig::attachFont(23, textrig::boxFont(textrig::asciiCodes(), 6, 10)));
    EXPECT_EQ(fontIsLoaded(32), 1);
    EXPECT_EQ(fontGetCellHeight(32), 10);
    // Three aliases were accepted above and the refused ones took no entry, so counting from 3
    // fills the table exactly.
    for (int k = 3; k < kFontAliasCount; ++k) EXPECT_EQ(fontAliasAdd(1, 100 + k, nullptr, nullptr, 0), 1);
    EXPECT_EQ(fontAliasAdd(1, 200, nullptr, nullptr, 0), 0);   // the 17th
    fontAliasClear();
    EXPECT_EQ(fontAliasFind(41), nullptr);
}

TEST_F(TextTest, CharacterFlags) {
    cflgSet(23, 0xEE8080, 0xEE8082, 0);
    EXPECT_EQ(cflgGet(23, 0xEE8081), 1u);
    EXPECT_EQ(cflgGet(24, 0xEE8081), 0u);
    EXPECT_EQ(cflgGet(23, 0xEE8083), 0u);
    cflgSet(-1, 0x41, 0x41, 3);
    EXPECT_EQ(cflgGet(7, 0x41), 8u);
    EXPECT_EQ(cflgGet(-1, 0x41), 8u);
    // Font 23 now has bit 1 of its own (2) besides bit 3 (8) set under font -1, and the query
    // joins them: 2 | 8 = 10.
    cflgSet(23, 0x41, 0x41, 1);
    EXPECT_EQ(cflgGet(23, 0x41), 10u);
    cflgSet(23, 0x42, 0x42, 9);   // does not fit the eight bits
    EXPECT_EQ(cflgGet(23, 0x42), 0u);
    cflgSet(25, 0x50, 0x40, 0);   // the range is empty
    EXPECT_EQ(cflgGet(25, 0x45), 0u);
    // entries keep ascending order whatever order they come in
    cflgSet(30, 0x60, 0x60, 0);
    cflgSet(30, 0x40, 0x40, 1);
    cflgSet(30, 0x50, 0x50, 2);
    EXPECT_EQ(cflgGet(30, 0x40), 2u);
    EXPECT_EQ(cflgGet(30, 0x50), 4u);
    EXPECT_EQ(cflgGet(30, 0x60), 1u);
    cflgReset();
    EXPECT_EQ(cflgGet(23, 0xEE8081), 0u);
}

}  // namespace
