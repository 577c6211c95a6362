// The presentation characters' set-up: each step takes the cache entry its
// kind needs, the build waits for them, and a kind-4 character (the mascot)
// is built in its costume with a body and a head; its restore tints the
// suit's texture 36020 by the side's two number colours.
#include "football/database.h"
#include "mascot_samples.h"
#include "football/teams.h"
#include "gfx3d/model_instance.h"
#include "gfx3d/texture_manager.h"
#include "players/body_cache.h"
#include "players/character_build.h"
#include "players/kit_model_cache.h"
#include "players/model_data_cache.h"
#include "players/prop_char_services.h"
#include "screens/setup/setup_flow.h"
#include "support/character_rig.h"
#include "support/mascot_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class PropChars : public ::testing::Test {
protected:
    void SetUp() override { rig::bootCharacters(); }
    void TearDown() override {
        mascotrig::clear();
        rig::haltCharacters();
    }
    // The mascot's record: kind 4, its costume's id copied from two bytes, a body file and head 1.
    static CharacterRecord* mascot() {
        CharacterRecord* c = chrCreate(23);
        chrSetKind(c, 4);
        chrBodyKind(c) = 2;
        chrSetModelId(c, 1);
        const u8 source[2] = {u8(kMascotKitModel), u8(kMascotKitModel >> 8)};
        chrCopyAppearance(c, source);
        return c;
    }
    // The costume from a preloaded pack (ready at once), the body and head by their completions.
    static const ModelData* arrive(CharacterRecord* c) {
        mascotrig::packCostume();
        chrSetupTexturesA(c);
        chrSetupTexturesB(c);
        chrSetupTexturesC(c);
        EXPECT_EQ(chrFinishSetup(c), 0);   // the body and the head are still on their way
        EXPECT_EQ(c->modelState, 1);
        EXPECT_TRUE(mascotrig::bodyAndHeadArrive());
        const KitModelEntry* k = chrKitModelRef(23);
        return k ? k->parts[0].get() : nullptr;
    }
};

TEST_F(PropChars, EachStepTakesItsEntryAndTheBuildWaitsForThem) {
    CharacterRecord* c = mascot();
    EXPECT_EQ(c->kitModelId, kMascotKitModel);
    struct {
        void (*step)(CharacterRecord*);
        bool kit, body, head;   // the references held after the step
    } steps[] = {{chrSetupTexturesA, true, false, false},
                 {chrSetupTexturesB, true, true, false},
                 {chrSetupTexturesC, true, true, true}};
    for (const auto& s : steps) {
        s.step(c);
        EXPECT_EQ(chrKitModelRef(23) != nullptr, s.kit);
        EXPECT_EQ(chrBodyRef(23) != nullptr, s.body);
        EXPECT_EQ(chrModelDataRef(23) != nullptr, s.head);
    }
    // the extra characters' kit slot; the body is its body file, the head its player model
    EXPECT_EQ(chrKitModelRef(23)->slot, 5);
    EXPECT_EQ(chrBodyRef(23)->key, 0x1195bu);
    EXPECT_EQ(chrModelDataRef(23)->key, 0x12b92u);
    EXPECT_EQ(chrFinishSetup(c), 0);   // nothing has arrived
    EXPECT_EQ(c->modelState, 1);
    chrSetupTexturesA(nullptr);
    EXPECT_EQ(chrFinishSetup(nullptr), 0);
}

TEST_F(PropChars, TheMascotIsBuiltAsAKindFourCharacter) {
    CharacterRecord* c = mascot();
    const ModelData* costume = arrive(c);
    ASSERT_NE(costume, nullptr);
    ASSERT_EQ(chrFinishSetup(c), 1);
    EXPECT_EQ(c->modelState, 2);
    const ModelInstance* in = c->instance.get();
    ASSERT_NE(in, nullptr);
    const u8 counts[5] = {in->skelCount, in->partCount, in->morphCount, in->subCount, in->extraCount};
    const u8 kind4[5] = {2, 1, 3, 1, 2};
    EXPECT_EQ(std::memcmp(counts, kind4, 5), 0);
    EXPECT_EQ(in->parts.get()[0].model.get(), costume);
    EXPECT_EQ(in->morphs.get()[0].model.get(), mem::ptr<const ModelData>(chrBodyRef(23)->model));
    EXPECT_EQ(in->morphs.get()[0].shown, 1u);
    EXPECT_EQ(in->subs.get()[0].model.get(), mem::ptr<const ModelData>(chrModelDataRef(23)->model));
    EXPECT_EQ(in->subs.get()[0].shown, 1u);
    EXPECT_NE(c->lightCallback, 0u);
    EXPECT_EQ(c->levelCount, 0);   // no level table for kind 4
    EXPECT_NE(in->skelSlots.get(), nullptr);
    // a second build reuses the instance
    ASSERT_EQ(chrFinishSetup(c), 1);
    EXPECT_EQ(c->instance.get(), in);
    chrRestoreKind(c);
    EXPECT_EQ(c->options[7], 3);
    chrRelease(c);
    EXPECT_EQ(chrByIndex(23), nullptr);
}

TEST_F(PropChars, TheRestoreTintsTheSuitByTheSidesNumberColours) {
    const std::vector<u8> rec = chrw::mascotSuitTextureRecord();
    TexImage* suit = static_cast<TexImage*>(memAllocAlignedAny(64, u32(rec.size())));
    std::memcpy(suit, rec.data(), rec.size());
    ASSERT_EQ(txmRegister(suit), 0);
    ASSERT_EQ(txmFind(chrw::kMascotSuitTexture), suit);
    CharacterRecord* c = mascot();
    arrive(c);
    ASSERT_EQ(chrFinishSetup(c), 1);
    mstSetup()->teamId[0] = 250;   // a team of the tables: its style byte as it stands
    // style byte: low half the suit's colour, high half the trim's; every colour of the table once each way
    constexpr u32 kColours[15] = {0x434343, 0x6295D9, 0xCC1E2B, 0xEDB2C1, 0xB2F86E, 0x7CDDFF, 0xE6E464, 0xFFFFFF,
                                  0xC1C1C1, 0x839BBB, 0xB65A63, 0xAB6CB2, 0x23AE3C, 0xF5FF87, 0xFFCD1C};
    struct Case {
        u8 style;
        u32 suit, trim;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 15; ++i) cases.push_back({u8(i | (14 - i) << 4), kColours[i], kColours[14 - i]});
    for (const auto& k : cases) {
        std::memcpy(suit, rec.data(), rec.size());   // the palette as it loaded
        dbTeamKitStyleTable()[250] = k.style;
        ASSERT_EQ(dbSideKitNumberStyle(0), k.style);
        chrRestoreKind(c);
        auto tinted = [](u32 rgb, u8 grey) {
            const u8 ch[3] = {u8(rgb >> 16), u8(rgb >> 8), u8(rgb)};
            u32 out = 0;
            for (int i = 0; i < 3; ++i) out |= u32(grey * ch[i] / 255) << (8 * i);
            return out | 0xFF000000u;
        };
        u32 e;
        for (int i : {0, int(chrw::kMascotSuitIndex), 31}) {
            std::memcpy(&e, txmClutEntry(suit, i), 4);
            EXPECT_EQ(e, tinted(k.suit, 240)) << int(k.style) << " entry " << i;
        }
        for (int i : {32, int(chrw::kMascotTrimIndex), 63}) {
            std::memcpy(&e, txmClutEntry(suit, i), 4);
            EXPECT_EQ(e, tinted(k.trim, 250)) << int(k.style) << " entry " << i;
        }
        std::memcpy(&e, txmClutEntry(suit, 64), 4);
        EXPECT_EQ(e, 0xFF808080u) << "past the two halves";
    }
    txmUnregister(suit);
}

}  // namespace
