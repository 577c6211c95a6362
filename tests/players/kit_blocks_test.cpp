// The match's kit appearance blocks from the sides' kit records, and the
// players' looks unpacked from their ability bytes into the characters.
#include "football/db_rig.h"

#include "football/kits.h"
#include "football/match_conditions.h"
#include "football/match_team_data.h"
#include "match/match_players.h"
#include "players/appearance_fields.h"
#include "players/character_palettes.h"
#include "players/character_record.h"
#include "players/kit_blocks.h"
#include "players/kit_cache.h"
#include "players/player_appearance.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <cstring>

namespace {

using namespace dbrig;

// Checks kit blocks and unpacked player looks byte by byte. The tests write into the match setup
// and the teams' colour records, build a block, and read it back at fixed offsets with the
// little-endian readers. The looks tests go a step further: they write bit fields into a player's
// ability bytes, and the model set-up combines these with his side's block into a character. Game
// mode, temperature, special flag and records are shared state that the fixture sets before each
// test, so a test that changes one builds the block or character again before reading it.
u16 at16(const u8* b, int at) { return u16(b[at] | b[at + 1] << 8); }
// Goes through memcpy because an offset into a byte block need not be aligned for an s32.
s32 at32(const u8* b, int at) {
    s32 v;
    std::memcpy(&v, b + at, 4);
    return v;
}

class KitBlocks : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        install();
        gwbSetGameMode(GAME_MODE_CUP);
        mmsSetSpecialFlagA(0);
        // 25 degrees counts as warm; the cold tests set 10 and rebuild the blocks.
        cndSetTemperature(25);
        MatchSetup* m = mstSetup();
        m->teamId[0] = 329;
        m->teamId[1] = 330;
        m->sideKitChoice[0] = m->sideKitChoice[1] = 0;
        std::memset(tkitEditableSets(), 0, 8 * kKitColourRecordSize);
    }
    // For the outfield, record 1 is the first kit and record 3 the second. The pointer is
    // writable, and tests change the record in place.
    static u8* rec(u16 team, int k) { return tkitColourRecord(team, k); }
};

TEST_F(KitBlocks, TrainingWearsPlainKits) {
    gwbSetGameMode(GAME_MODE_TRAINING);
    const u8 white[3] = {255, 255, 255};
    std::memcpy(mstSetup()->plainKitColour[0], white, 3);
    aprBuildTeamKitBlocks(0);
    for (u32 role : {0u, 1u}) {
        const u8* b = aprKitBlock(0, role);
        EXPECT_EQ(at16(b, 0), 256);
        EXPECT_EQ(b[KAB_KIND], 2);
        EXPECT_EQ(b[33], 1) << "the keeper flag is set in both blocks";
        EXPECT_EQ(b[KAB_NAME_STYLE], 1);
        EXPECT_EQ(b[KAB_NUMBER_STYLE], 8);
        EXPECT_EQ(s16(at16(b, KAB_DESIGN_REF)), -1);
        // White's 255 per channel is 31 in five bits, 0x7FFF, and the top bit makes it 0xFFFF.
        // Slot 17, at byte 34, has the top bit alone.
        EXPECT_EQ(at16(b, KAB_COLOURS), 0xFFFF);
        EXPECT_EQ(at16(b, KAB_COLOURS + 34), 0x8000);
        EXPECT_EQ(at16(b, KAB_COLOURS + 36), 0xFFFF);
    }
}

TEST_F(KitBlocks, KitChoiceBitsSplitByRole) {
    // 0x0A is binary 1010. Bit 1 sets the outfield's second choice and bit 3 the keeper's first,
    // so the low three bits belong to the outfield and the keeper's start at bit 3.
    mstSetup()->sideKitChoice[1] = 0x0A;
    aprBuildTeamKitBlocks(1);
    const u8* keeper = aprKitBlock(1, 0);
    const u8* outfield = aprKitBlock(1, 1);
    EXPECT_EQ(keeper[KAB_KIT_CHOICE], 1);
    EXPECT_EQ(keeper[KAB_KIT_CHOICE + 1], 0);
    EXPECT_EQ(keeper[KAB_KIT_CHOICE + 2], 0);
    EXPECT_EQ(outfield[KAB_KIT_CHOICE], 0);
    EXPECT_EQ(outfield[KAB_KIT_CHOICE + 1], 1);
    EXPECT_EQ(outfield[KAB_KIT_CHOICE + 2], 0);
    EXPECT_EQ(keeper[14], 1);
    EXPECT_EQ(aprKitBlock(2, 0), nullptr);
}

TEST_F(KitBlocks, BankKitsTakeTheirDesignFromTheBankIndex) {
    mstSetup()->sideKitChoice[0] = 0x01;   // outfield shirt: the second kit
    u8* r = rec(329, 3);
    r[82] = 7;                             // kit model 7
    // Record 3 gets 0x1234 in slot 5 as a decoy: the shorts' choice bit is clear, so the block
    // must show record 1's 0x4321 instead.
    r[10] = 0x34, r[11] = 0x12;            // colour entry 5 of the shorts' record is r(1)'s
    rec(329, 1)[10] = 0x21, rec(329, 1)[11] = 0x43;
    aprBuildKitBlock(0, 1, 1);
    const u8* b = aprKitBlock(0, 1);
    EXPECT_EQ(b[KAB_KIND], 0);
    EXPECT_EQ(at16(b, 0), 7);
    // 329 * 12 is 3948, so the bank index is 3954 and the base design 3957.
    EXPECT_EQ(at16(b, KAB_BANK_INDEX), 329 * 12 + 6);
    EXPECT_EQ(at32(b, KAB_BASE_DESIGN), 329 * 12 + 6 + 3);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(at32(b, KAB_PART_DESIGNS + 4 * k), -1) << k + 1;
    EXPECT_EQ(at32(b, KAB_PART_DESIGNS + 24), 0);
    EXPECT_EQ(at16(b, KAB_COLOURS + 10), 0x4321) << "slot 5 from the shorts' record";
    EXPECT_EQ(at16(b, KAB_COLOURS), 0);
    mmsSetSpecialFlagA(1);
    // The pointer b is not fetched again, so the rebuild has to write into the same storage.
    aprBuildKitBlock(0, 1, 1);
    EXPECT_EQ(b[KAB_MODEL_TYPE], 1);
}

TEST_F(KitBlocks, PartKitsTakeTheRecordsDesigns) {
    // With bytes 80 and 81 at 0xff the kit is put together from part designs; the zeroed bytes of
    // the bank test gave kind 0.
    for (int k = 0; k < 4; ++k) rec(330, k)[80] = rec(330, k)[81] = 0xff;
    u8* r = rec(330, 1);
    r[46] = 1;
    const u8 designs[7] = {11, 12, 13, 14, 21, 22, 6};   // shirt layers, shorts, socks, badge
    std::memcpy(r + 47, designs, 7);
    r[55] = 2, r[57] = 3;
    r[0] = 0x1f;                            // entry 0: red
    aprBuildKitBlock(1, 1, 1);
    const u8* b = aprKitBlock(1, 1);
    EXPECT_EQ(b[KAB_KIND], 1);
    EXPECT_EQ(at16(b, 0), 2) << "base design byte 1 gives kit model 2";
    EXPECT_EQ(at32(b, KAB_BASE_DESIGN), 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(at32(b, KAB_PART_DESIGNS + 4 * k), 11 + k);
    EXPECT_EQ(at32(b, KAB_PART_DESIGNS + 16), 21);
    EXPECT_EQ(at32(b, KAB_PART_DESIGNS + 20), 22);
    // The badge byte is stored one lower than the block's value: 6 becomes 7. The shirt, shorts
    // and socks designs are taken as they are.
    EXPECT_EQ(at32(b, KAB_PART_DESIGNS + 24), 7);
    EXPECT_EQ(b[KAB_NAME_STYLE], 2);
    EXPECT_EQ(b[KAB_NUMBER_STYLE], 3);
    EXPECT_EQ(s16(at16(b, KAB_DESIGN_REF)), -1);
    EXPECT_EQ(at16(b, KAB_COLOURS), 0x001f);
    EXPECT_EQ(b[33], 0);
}

TEST_F(KitBlocks, BootColoursComeFromTheDatabaseSets) {
    // A set takes 92 bytes: colours in rows of 18, two bytes each, then option bytes from 72.
    // Variant 1, colour 4 is therefore at 18 + 8 = 26 within the set.
    u8* set2 = dbColourBlocks() + 2 * 92;
    set2[18 * 1 + 2 * 4] = 0x34, set2[18 * 1 + 2 * 4 + 1] = 0x12;   // variant 1, colour 4
    set2[72 + 3] = 9;
    set2[72 + 8] = 5;                                                // the ninth option byte
    aprLoadAllBootColours();
    EXPECT_EQ(*chrBootColour(2, 1, 4), 0x1234);
    EXPECT_EQ(chrBootFlag(2, 3), 9);
    EXPECT_EQ(aprLoadBootOption(2, 8), 5) << "read, though the table keeps eight";
    EXPECT_EQ(aprLoadBootOption(9, 0), 0);
}

TEST(MenuPalette, ShadesAndBounds) {
    u8 out[4] = {9, 9, 9, 9};
    aprGetPaletteColour(0, out);
    EXPECT_EQ(out[0], 0xF8);
    EXPECT_EQ(out[3], 255);
    aprGetPaletteColour(69, out);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x30);
    EXPECT_EQ(out[2], 0x20);
    u8 keep[4] = {1, 2, 3, 4};
    // Index 69 is the last entry; past it the caller's buffer stays as it was.
    aprGetPaletteColour(70, keep);
    EXPECT_EQ(keep[0], 1);
    aprGetPaletteColour(0, nullptr);
}

// A player's look in his ability bytes 36-71, unpacked into his character.
class Looks : public KitBlocks {
protected:
    // The blocks are built here while it is warm. The line-up puts squad slot i + 1 at place i, so
    // actor 2 finds his player through order[1].
    void SetUp() override {
        KitBlocks::SetUp();
        aprBuildTeamKitBlocks(0);
        aprBuildTeamKitBlocks(1);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 11; ++i) mtdSideTeam(side)->order[i] = u8(i + 1);
    }
    // Actor 2 is side 0's second in the line-up: squad slot 2.
    MatchPlayer* player() { return mchPlayer(0, 2); }
    // A field may run over into the following byte: bit 7 with width 3 takes one bit of byte 66
    // and two of byte 67.
    void set(u8 byte, u8 bit, u8 width, u32 v) { apfWrite(player()->abilityTail, {0, 0, byte, bit, width}, v); }
    // Character 2 is reused once it exists, so each call overwrites what earlier returned pointers
    // show. The kind must be set before the set-up, which picks the kit block and options by it.
    CharacterRecord* unpack(u32 kind = 1) {
        CharacterRecord* c = chrByIndex(2);
        if (!c) c = chrCreate(2);
        c->kind = kind;
        pmdSetupPlayerModel(2);
        return c;
    }
};

TEST_F(Looks, FieldsLandInTheirBytes) {
    set(63, 0, 3, 5);          // skin tone
    set(40, 0, 12, 0x9ab);     // player-model id across two bytes
    set(48, 4, 12, 0x123);     // body id
    set(66, 7, 3, 6);          // a weight across two bytes
    set(53, 4, 4, 9);          // detail byte 4
    set(59, 0, 8, 9);          // the shirt number's byte
    CharacterRecord* c = unpack();
    EXPECT_EQ(chrSkinTone(c), 5);
    // Offsets are written as n - 2 because the appearance array begins at number 2.
    EXPECT_EQ(chrAppearance16(c, 6 - 2), 0x9ab);
    EXPECT_EQ(chrAppearance16(c, 18 - 2), 0x123);
    EXPECT_EQ(c->appearance[30 - 2], 6);
    EXPECT_EQ(c->detailBytes[4], 9);
    // The shirt number is stored one lower than worn, so 9 gives 10.
    EXPECT_EQ(c->options[0], 10);
    EXPECT_EQ(c->appearance[11 - 2], 148) << "no height stored is 148 cm";
    EXPECT_EQ(c->side, 0u);
    EXPECT_EQ(c->kitBlock, mem::addrOf(aprKitBlock(0, 1)));
    EXPECT_EQ(c->shirtName, mem::addrOf(player()->shirtName));
}

TEST_F(Looks, BodyPartAFollowsByte25) {
    // The wanted values fit twice b69 plus the low bit of b25: 5 and 3 give 6 + 1 = 7, while 4 and
    // 3 give 6.
    const struct { u32 b25, b69; u8 want; } cases[] = {{4, 3, 6}, {5, 3, 7}, {0, 0, 0}, {7, 7, 15}};
    for (auto k : cases) {
        set(67, 2, 3, k.b25);
        set(69, 3, 3, k.b69);
        EXPECT_EQ(unpack()->appearance[24 - 2], k.want) << k.b25 << " " << k.b69;
    }
}

TEST_F(Looks, SleevesCollarAndSocksByKindAndWeather) {
    set(52, 7, 1, 1);   // long sleeves when cold
    set(47, 1, 2, 3);   // collar
    set(51, 6, 2, 2);   // socks
    // The names keeper, warm and cold all point at the same character, so each group of checks has
    // to come before the next unpack. A keeper has long sleeves even at 25 degrees and loses the
    // collar and socks choices.
    CharacterRecord* keeper = unpack(0);
    EXPECT_EQ(keeper->options[12], 1);
    EXPECT_EQ(keeper->options[18], 0);
    EXPECT_EQ(keeper->options[19], 0);
    CharacterRecord* warm = unpack(1);
    EXPECT_EQ(warm->options[12], 0);
    EXPECT_EQ(warm->options[18], 3);
    EXPECT_EQ(warm->options[19], 2);
    cndSetTemperature(10);
    // The cold flag travels in the kit block, so the block has to be rebuilt after the temperature
    // changes.
    aprBuildTeamKitBlocks(0);
    CharacterRecord* cold = unpack(1);
    EXPECT_EQ(cold->options[12], 1);
    EXPECT_EQ(cold->options[13], 1) << "the kit block's cold flag";
    EXPECT_EQ(cold->options[18], 0);
}

TEST_F(Looks, ThePlayersOwnChoiceOverridesTheColdFlag) {
    cndSetTemperature(10);
    aprBuildTeamKitBlocks(0);
    // 0 follows the block's cold flag, 1 turns the option off, and 2 and 3 leave it on.
    const struct { u32 bits; u8 want; } cases[] = {{0, 1}, {1, 0}, {2, 1}, {3, 1}};
    for (auto k : cases) {
        set(44, 6, 2, k.bits);
        EXPECT_EQ(unpack()->options[13], k.want) << k.bits;
    }
}

TEST_F(Looks, TheRefereeAndAnEmptyLineUpPlaceAreLeftAlone) {
    CharacterRecord* ref = chrCreate(0);
    ref->kitModelId = 257;
    pmdSetupPlayerModels();
    EXPECT_EQ(ref->kitModelId, 257);
    mtdSideTeam(0)->order[1] = 40;   // no squad slot
    CharacterRecord* c = unpack();
    // Clearing the address first makes a set-up that filled in this character visible.
    c->kitBlock = 0;
    pmdSetupPlayerModel(2);
    EXPECT_EQ(c->kitBlock, 0u);
}

}  // namespace
