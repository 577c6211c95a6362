#include "football/save_files.h"

#include "console/log.h"
#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/settings_tracking.h"
#include "football/user_record.h"
#include "net/session_records.h"

#include <cstring>
#include <vector>

namespace {

void refreshSavedCopies() {
    if (u8* u = dbUserData(); u && dbUserDataSaved()) std::memcpy(dbUserDataSaved(), u, dbSlotSize(DB_SLOT_USER_DATA));
    if (u8* g = dbGameOptions(); g && dbGameOptionsSaved())
        std::memcpy(dbGameOptionsSaved(), g, dbSlotSize(DB_SLOT_GAME_OPTIONS));
}

}  // namespace

int savProfileImageOk(const u8* image, u32 size) {
    if (!image || size != kUrecImageSize) return 0;
    // the name must end inside its field
    const u8* name = image + 4;
    return std::memchr(name, 0, 64) != nullptr ? 1 : 0;
}

s32 savWriteAll() {
    u8* image = dbInstallDatabaseFile(nullptr);
    if (!image || !urecRecord()) {
        logf("save: nothing to save (no database or no user record)");
        return SAVEDLG_ERR_ARG;
    }
    std::vector<u8> profile(kUrecImageSize, 0);
    urecExport(profile.data());
    const SaveDlgFile files[2] = {{kSaveDatabaseName, image, kDbFileSize},
                                  {kSaveProfileName, profile.data(), kUrecImageSize}};
    const s32 r = saveDlgWrite(kSaveFolder, files, 2);
    if (r != SAVEDLG_OK) {
        logf("save: failed: %s; the save on the card is unchanged", saveDlgErrorText(r));
        return r;
    }
    refreshSavedCopies();
    sctClearDirty();
    logf("save: database and profile written (%u matches, %u s played)", u32(urecGetMatchesPlayed()),
         urecGetPlaySeconds());
    return SAVEDLG_OK;
}

int savLoadProfile() {
    if (!urecRecord()) return 0;
    std::vector<u8> image(kUrecImageSize, 0);
    const s32 n = saveDlgRead(kSaveFolder, kSaveProfileName, image.data(), kUrecImageSize, 0);
    if (n == SAVEDLG_ERR_NOT_FOUND) return 0;
    if (n < 0 || !savProfileImageOk(image.data(), u32(n))) {
        if (n >= 0) logf("save: %s/%s refused: not a profile image (%d bytes)", kSaveFolder, kSaveProfileName, n);
        return 0;
    }
    urecImport(image.data());
    logf("save: profile loaded: %u matches, %u s played", u32(urecGetMatchesPlayed()), urecGetPlaySeconds());
    return 1;
}

void savBootCheck() {
    const int profile = savLoadProfile();
    sessRecordsLoad();
    const bool cardEmpty =
        !profile && !saveDlgExists(kSaveFolder, kSaveDatabaseName) && !saveDlgExists(kSaveFolder, kSaveProfileName);
    if (!dbInstallDatabaseFile(nullptr)) return;
    sctSetSaveTargets(0, 0);
    if (cardEmpty) {
        logf("save: no save on the memory card; creating it");
        savWriteAll();
    }
}
