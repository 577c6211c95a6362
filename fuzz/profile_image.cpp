// Fuzz target: the profile as the card gives it back. Odd first bytes hand
// the rest to the trailer check as a whole file; even ones seal the rest with
// a right trailer first, so that the image is taken, imported and used:
// counts, texts, a match recorded over its history and totals, the notice
// queue, and the export back.
#include "support/fuzz_console.h"

#include "console/utility_savedata.h"
#include "football/play_stats.h"
#include "football/save_files.h"
#include "football/user_record.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::mapMemory();
    urecAlloc();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    std::vector<u8> file(data + 1, data + size);
    if (!(data[0] & 1)) {
        u8 trailer[kSaveTrailerSize];
        saveDlgTrailer(file.data(), u32(file.size()), trailer);
        file.insert(file.end(), trailer, trailer + kSaveTrailerSize);
    }
    const s32 payload = saveDlgCheck(file.data(), u32(file.size()), 0);
    if (payload < 0 || !savProfileImageOk(file.data(), u32(payload))) return 0;
    urecImport(file.data());
    (void)urecAchievedCount();
    (void)urecCompletionPercent();
    (void)urecNoPendingNotice();
    char text[512];
    for (u32 n = 0; n < kAchievements; n += 7) urecAchievementText(n, text, sizeof text);
    UrecMatchBlock* b = urecMatchBlock();
    std::memset(b, 0, sizeof *b);
    b->sides[0].v[0] = s16(data[0]);
    b->sides[1].v[0] = s16(size);
    b->sides[0].v[1] = 1;
    b->sides[0].v[2] = b->sides[1].v[2] = 1;
    b->sides[0].v[4] = s16(size % 5);
    b->resultReady = 1;
    urecStatsFrame();
    std::vector<u8> out(kUrecImageSize);
    urecExport(out.data());
    return 0;
}
