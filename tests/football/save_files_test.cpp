// The card's database and profile read as one set; a plain database image
// without a check trailer is taken only when its fields are in range.
#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/save_files.h"
#include "football/user_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SaveFiles : public ::testing::Test {
protected:
    fs::path top, dir;
    void SetUp() override {
        mem::init();
        char tmpl[] = "/tmp/qal_savefiles_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        top = tmpl;
        dir = top / "PSP/SAVEDATA/QAL2010DATA";
        fs::create_directories(dir);
        io::reset();
        io::setRoot("ms0:", top.string());
        logCapture(true);
        logClearCaptured();
    }
    void TearDown() override {
        logCapture(false);
        io::reset();
        std::error_code ec;
        fs::remove_all(top, ec);
    }
    void put(const char* name, const std::vector<u8>& bytes) {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // A database image as an older save wrote it: the plain bytes, its
    // custom emblem store empty (index all 93).
    static std::vector<u8> plainImage() {
        std::vector<u8> image(kDbFileSize, 0);
        const s32 store = dbSlotOffset(DB_SLOT_EMBLEMS);
        for (int i = 0; i < 90; ++i) image[size_t(store) + 6 + i] = 93;
        image[size_t(dbSlotOffset(DB_SLOT_USER_DATA)) + 812] = 1;   // data language 1
        return image;
    }
};

TEST_F(SaveFiles, APlainImageLoadsUncheckedOnlyWhenItsFieldsAreInRange) {
    std::vector<u8> got(kDbFileSize);
    put(kSaveDatabaseName, plainImage());
    SavSet s = savReadSet(got.data(), nullptr, true);
    EXPECT_EQ(s.dbSize, s32(kDbFileSize));
    EXPECT_EQ(s.dbUnchecked, 1);
    EXPECT_EQ(got, plainImage());
    EXPECT_TRUE(logContains("save: DATABASE.BIN has no check trailer; loaded unchecked"));

    struct { const char* what; std::vector<u8> bytes; const char* why; } bad[] = {
        {"random bytes", [] {
             std::vector<u8> b(kDbFileSize);
             std::mt19937 r(7);
             for (u8& x : b) x = u8(r());
             return b;
         }(), "no check trailer and"},
        {"data language 19", [] {
             std::vector<u8> b = plainImage();
             b[size_t(dbSlotOffset(DB_SLOT_USER_DATA)) + 812] = 19;
             return b;
         }(), "data language 19 out of range"},
        {"an emblem index past the slots", [] {
             std::vector<u8> b = plainImage();
             b[size_t(dbSlotOffset(DB_SLOT_EMBLEMS)) + 6 + 4] = 90;
             return b;
         }(), "custom emblem 358 in slot 90"},
        {"too many large emblems", [] {
             std::vector<u8> b = plainImage();
             b[size_t(dbSlotOffset(DB_SLOT_EMBLEMS)) + 4] = 31;
             return b;
         }(), "custom emblem counts 31 and 0"},
    };
    for (const auto& c : bad) {
        put(kSaveDatabaseName, c.bytes);
        logClearCaptured();
        s = savReadSet(got.data(), nullptr, true);
        EXPECT_EQ(s.dbSize, SAVEDLG_ERR_DAMAGED) << c.what;
        EXPECT_TRUE(logContains(c.why)) << c.what;
        EXPECT_TRUE(logContains("the disc's database is used")) << c.what;
    }
    // a plain file of another size is no image at all
    std::vector<u8> shorter = plainImage();
    shorter.pop_back();
    put(kSaveDatabaseName, shorter);
    logClearCaptured();
    EXPECT_EQ(savReadSet(got.data(), nullptr, true).dbSize, SAVEDLG_ERR_DAMAGED);
    EXPECT_TRUE(logContains("DATABASE.BIN refused: damaged, short or not a save"));
}

TEST_F(SaveFiles, DatabaseAndProfileComeFromOneGeneration) {
    std::vector<u8> db = plainImage(), profile(kUrecImageSize, 0);
    const SaveDlgFile first[2] = {{kSaveDatabaseName, db.data(), kDbFileSize}, {kSaveProfileName, profile.data(), kUrecImageSize}};
    ASSERT_EQ(saveDlgWrite(kSaveFolder, first, 2), SAVEDLG_OK);
    db[0] = 1;
    profile[0] = 2;
    // the next save cut just after its profile was written whole and flushed
    savedlg::setFault(savedlg::FAULT_CUT, 9);
    saveDlgWrite(kSaveFolder, first, 2);
    savedlg::setFault(savedlg::FAULT_OFF, 0);
    ASSERT_TRUE(fs::exists(dir / "PROFILE.BIN.NEW"));
    std::vector<u8> gotDb(kDbFileSize), gotProfile(kUrecImageSize);
    logClearCaptured();
    const SavSet s = savReadSet(gotDb.data(), gotProfile.data(), true);
    EXPECT_EQ(s.generation, 2u);
    EXPECT_EQ(gotDb[0], 1);
    EXPECT_EQ(gotProfile[0], 2);
    EXPECT_EQ(s.dbUnchecked, 0);
    EXPECT_TRUE(logContains("save: generation 2 on the card (DATABASE.BIN.NEW, PROFILE.BIN.NEW)"));
}

}  // namespace
