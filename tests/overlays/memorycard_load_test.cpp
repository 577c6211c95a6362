// The save-data dialog's side select load: the controller records of the
// user data in the card's database image become the side select's restored
// copies, kept in range; a missing or damaged save changes nothing.
#include "overlays/overlay_rig.h"

#include "football/settings_tracking.h"
#include "overlays/memorycard/memorycard.h"
#include "screens/setup/side_select.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kImageSize = 1095432;           // the database image
constexpr u32 kUserData = 12;                 // slot 0 in the image
constexpr u32 kControllers = kUserData + 528; // eight 24-byte records: level, flag, mode, slot

void put32(std::vector<u8>& v, u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(u8(x >> (8 * i)));
}

// The card's file: the payload, then "QSV1", its size, its CRC-32 and the CRC's complement.
std::vector<u8> cardFile(std::vector<u8> payload) {
    const u32 crc = u32(crc32(crc32(0, nullptr, 0), payload.data(), uInt(payload.size())));
    const u32 size = u32(payload.size());
    payload.insert(payload.end(), {'Q', 'S', 'V', '1'});
    put32(payload, size);
    put32(payload, crc);
    put32(payload, ~crc);
    return payload;
}

class CardLoad : public ovlrig::Rig {
protected:
    rig::ScratchDir card{"card"};
    void SetUp() override {
        Rig::SetUp();
        ASSERT_TRUE(card.ok());
        io::setRoot("ms0:", card.str());
        putAllStandIns();
        cselForget();
        sctReset();
        for (int i = 0; i < kCselUsers; ++i) {
            cselUser(i)->level = 3;
            std::snprintf(cselUser(i)->name, sizeof cselUser(i)->name, "User %d", i);
        }
    }
    void TearDown() override {
        cselForget();
        sctReset();
        io::setRoot("ms0:", "");
        Rig::TearDown();
    }
    void putSave(const std::vector<u8>& bytes) { card.write("PSP/SAVEDATA/QAL2010DATA/DATABASE.BIN", bytes); }
    // The dialog's own steps, as the save job runs them.
    static u32 runDialog() {
        EXPECT_EQ(loadNow(kMcoOverlay), 1);
        EXPECT_EQ(sctRequestSaveDialog(kMcoKindSideSettings, 0), 1);
        mcoBegin();
        mcoOpen();
        for (u32 i = 0; i < kMcoDialogSteps; ++i) mcoStep();
        mcoEnd();
        EXPECT_EQ(sctGetRequestKind(), 0u);
        return sctGetSaveDialogResult();
    }
};

TEST_F(CardLoad, ControllerRecordsBecomeTheRestoredCopies) {
    std::vector<u8> image(kImageSize, 0);
    const u8 records[3][4] = {{7, 1, 2, 4}, {200, 9, 1, 99}, {0, 0, 2, 10}};   // the second out of range
    for (int i = 0; i < 3; ++i) std::memcpy(&image[kControllers + 24 * i], records[i], 4);
    putSave(cardFile(image));
    ASSERT_EQ(runDialog(), kMcoResultLoaded);
    const struct { int user; s8 level, flag, mode, slot; } want[] = {
        {0, 7, 1, 2, 4}, {1, 10, 1, 0, 10}, {2, 0, 0, 2, 10}, {7, 0, 0, 0, 0}};
    for (const auto& w : want) {
        const CselUser* s = cselSavedUser(w.user);
        EXPECT_EQ(s->level, w.level) << w.user;
        EXPECT_EQ(s->levelFlag, w.flag) << w.user;
        EXPECT_EQ(s->mode, w.mode) << w.user;
        EXPECT_EQ(s->slot, w.slot) << w.user;
        EXPECT_STREQ(s->name, cselUser(w.user)->name);   // the names stay the screen's
        EXPECT_EQ(cselRestoreFlag(w.user), 1);
    }
    cselFillFromSaved(cselUsers());
    EXPECT_EQ(cselUser(0)->level, 7);
    EXPECT_EQ(cselUser(0)->mode, 2);
    EXPECT_STREQ(cselUser(0)->name, "User 0");
}

TEST_F(CardLoad, NoSaveOrABadOneLoadsNothing) {
    std::vector<u8> image(kImageSize, 0);
    image[kControllers] = 7;
    std::vector<u8> damaged = cardFile(image);
    damaged[kControllers] = 8;   // the trailer no longer matches
    const struct { const char* what; std::vector<u8> file; } cases[] = {
        {"no save", {}},
        {"damaged", damaged},
        {"short image", cardFile(std::vector<u8>(kImageSize - 24, 0))},
    };
    for (const auto& c : cases) {
        if (!c.file.empty()) putSave(c.file);
        EXPECT_NE(runDialog(), kMcoResultLoaded) << c.what;
        for (int i = 0; i < kCselUsers; ++i) EXPECT_EQ(cselRestoreFlag(i), 0) << c.what;
        EXPECT_EQ(cselSavedUser(0)->level, 10) << c.what;   // the copies as they were
        ovlClearArea(kMcoArea);
    }
}

}  // namespace
