// The card's database and profile read as one set; a plain database image
// without a check trailer is taken only when its fields are in range.
#include "console/io.h"
#include "console/log.h"
#include "console/memory.h"
#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/save_files.h"
#include "football/settings_tracking.h"
#include "football/user_record.h"
#include "runtime/heap.h"
#include "support/console_rig.h"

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
    // The console with a database and a user record, as savWriteAll needs.
    static bool bootWithRecord() {
        rig::bootConsole(0x09400000, 0x09C00000);
        dbResetAll();
        urecForget();
        sctReset();
        if (!dbInstallDatabaseFile(static_cast<u8*>(memCalloc(1, 1, kDbFileSize)))) return false;
        urecAlloc();
        return urecRecord() != nullptr;
    }
    static void haltWithRecord() {
        urecForget();
        sctReset();
        dbResetAll();
        rig::haltConsole();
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

// The whole save reports what the card holds: refused at any card operation
// before both new files are whole, it keeps the old save and the dirty masks;
// refused later, the card holds the new save, and that is what it reports.
TEST_F(SaveFiles, TheWholeSaveReportsWhatTheCardHoldsAndClearsTheMasksOnlyThen) {
    ASSERT_TRUE(bootWithRecord());
    ASSERT_EQ(savWriteAll(), SAVEDLG_OK);
    const fs::path kept = top / "kept";
    fs::copy(dir, kept);
    ASSERT_EQ(savWriteAll(), SAVEDLG_OK);
    const s64 ops = savedlg::lastOperations();
    ASSERT_GT(ops, 8);
    int saved = 0;
    for (s64 n = 1; n <= ops; ++n) {
        SCOPED_TRACE(n);
        fs::remove_all(dir);
        fs::copy(kept, dir);
        sctSetDirty(0x5);
        sctSetDirty2(0x3);
        logClearCaptured();
        savedlg::setFault(savedlg::FAULT_FAIL, n);
        const s32 r = savWriteAll();
        savedlg::setFault(savedlg::FAULT_OFF, 0);
        const SavSet set = savReadSet(nullptr, nullptr, false);
        ASSERT_EQ(set.whole, 1);
        EXPECT_EQ(set.generation, r == SAVEDLG_OK ? 2u : 1u);
        EXPECT_EQ(sctGetDirty(), r == SAVEDLG_OK ? 0u : 0x5u);
        EXPECT_EQ(sctGetDirty2(), r == SAVEDLG_OK ? 0u : 0x3u);
        EXPECT_EQ(logContains("the save on the card is unchanged"), r != SAVEDLG_OK);
        EXPECT_EQ(logContains("save: generation 2 written"), r == SAVEDLG_OK);
        saved += r == SAVEDLG_OK;
    }
    // refusals after the last flush leave only the tidy undone
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, ops);
    haltWithRecord();
}

// A card holding only whole new copies is not empty: the boot takes that set
// and writes nothing over it.
TEST_F(SaveFiles, ACardOfOnlyNewCopiesIsNotEmptyAtBoot) {
    ASSERT_TRUE(bootWithRecord());
    std::vector<u8> db = plainImage(), profile(kUrecImageSize, 0);
    urecExport(profile.data());
    const SaveDlgFile files[2] = {{kSaveDatabaseName, db.data(), kDbFileSize}, {kSaveProfileName, profile.data(), kUrecImageSize}};
    ASSERT_EQ(saveDlgWrite(kSaveFolder, files, 2), SAVEDLG_OK);
    for (const char* name : {kSaveDatabaseName, kSaveProfileName}) fs::rename(dir / name, dir / (std::string(name) + ".NEW"));
    logClearCaptured();
    savBootCheck();
    EXPECT_FALSE(logContains("no save on the memory card; creating it"));
    EXPECT_TRUE(logContains("save: profile loaded"));
    EXPECT_TRUE(fs::exists(dir / "DATABASE.BIN.NEW"));
    EXPECT_EQ(savReadSet(nullptr, nullptr, false).generation, 1u);
    haltWithRecord();
}

}  // namespace
