// Fuzz target: the card's database image. Odd first bytes hand the rest to
// the trailer check as a whole file; even ones tile the rest over a whole
// image and seal it, so that it is installed and read: the settings tracker
// against the saved copy, the unlock flags, the point account and its awards.
#include "support/fuzz_console.h"

#include "console/utility_savedata.h"
#include "football/database.h"
#include "football/settings_tracking.h"
#include "football/unlock_fields.h"
#include "football/user_data.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
std::vector<u8> gFile;
u8* gImage = nullptr;
u8* gSaved = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::mapMemory();
    gImage = static_cast<u8*>(mem::staticAlloc(kDbFileSize));
    gSaved = static_cast<u8*>(mem::staticAlloc(dbSlotSize(DB_SLOT_USER_DATA)));
    gFile.resize(kDbFileSize + kSaveTrailerSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    if (data[0] & 1) {
        (void)saveDlgCheck(data + 1, u32(size - 1), kDbFileSize);
        return 0;
    }
    for (u32 i = 0; i < kDbFileSize; ++i) gFile[i] = data[1 + i % (size - 1)];
    saveDlgTrailer(gFile.data(), kDbFileSize, gFile.data() + kDbFileSize);
    if (saveDlgCheck(gFile.data(), u32(gFile.size()), kDbFileSize) != s32(kDbFileSize)) return 0;
    std::memcpy(gImage, gFile.data(), kDbFileSize);
    dbResetAll();
    dbInstallDatabaseFile(gImage);
    std::memcpy(gSaved, gImage + 12, dbSlotSize(DB_SLOT_USER_DATA));
    gSaved[size % dbSlotSize(DB_SLOT_USER_DATA)] ^= data[1];
    dbSetSlot(gSaved, DB_SLOT_USER_DATA_SAVED);
    std::memset(gImage + 12 + 80, 0, 4);   // awards add their points without the popup
    sctReset();
    (void)sctNeedsSave();
    for (u32 n = 0; n < kUnlockFlags + 4; n += 3) (void)unlIsUnlocked(n);
    (void)unlCompletion();
    (void)unlRewardIsDone();
    unlResetTransient();
    for (u32 a = 0; a < kPointAwards + 2; a += 5) (void)unlAwardAchievement(a, 0.1f, 0.1f);
    return 0;
}
