// Fuzz target: the career's saved file as the card gives it back. Odd first
// bytes feed the rest to the loader as it is; even ones patch a built
// season's save (every 4 bytes: a 24-bit place in block A and its new byte),
// seal it with a right checksum, load it and play the season on: recompute,
// the cup's legs, a league round, the calendar and the next match.
#include "support/fuzz_console.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_save.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"
#include "net/online.h"
#include "overlays/career/season_build.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr u32 kBlockAt = 0x5500, kCompanionAt = 0x5300;

std::vector<u8> gSaved;   // the built season's file

u32 fnv(const u8* p, u32 n) {
    u32 h = 2166136261u;
    for (u32 i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::mapMemory();
    onlSetOnline(0);
    gwbSetGameMode(GAME_MODE_CAREER);
    const u32 area5 = ovlAreaFixedBase(5), block = area5 + kBlockAt;
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset), block);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 8), area5 + kCompanionAt);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 16), block + kCompRecordOffset);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 24), block + kCupBracketOffset);
    std::memset(mdaBlock(), 0, kModeBlockASize);
    std::memset(mdaCompanion(), 0, kCompanionSize);
    for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));
    const u8 five[5] = {0, 1, 2, 3, 4};
    faoBuildLeagueStage(five, 5, 2);
    compSetCompStageCount(0, 1);
    faoBuildCup(five, 5, 1);
    for (u32 r = 0; r < 3; ++r) {
        faoPlayRoundQuick(0, r, 3);
        faoPlayCupLeg(0, 3);
    }
    compStageRecord(0)->currentRound = 3;
    gSaved.resize(mdaCareerSaveSize());
    mdaCareerSaveImage(gSaved.data(), u32(gSaved.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) return 0;
    if (data[0] & 1) {
        (void)mdaCareerLoadImage(data + 1, u32(size - 1));
    } else {
        std::vector<u8> f = gSaved;
        u8* payload = f.data() + kCareerSaveHeader;
        for (size_t i = 1; i + 4 <= size; i += 4) {
            const u32 at = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % kModeBlockASize;
            payload[at] = data[i + 3];
        }
        wrU32(f.data() + 12, fnv(payload, kModeBlockASize));
        if (!mdaCareerLoadImage(f.data(), u32(f.size()))) return 0;
    }
    compRecompute();
    const u8* rec = compRecord();
    const StageRecord* st = rec && rec[kCompStageCount] ? compStageRecord(0) : nullptr;
    if (st && st->currentRound < st->rounds) faoPlayRoundQuick(0, st->currentRound, 5);
    for (u32 cup = 0; cup < kCupMax; ++cup) {
        for (u32 n = 0; n < 8 && faoPlayCupLeg(cup, 5); ++n) {
        }
        (void)faoCupWinner(cup);
    }
    mdaClearClubCalendar();
    mdaBuildClubCalendar();
    mdaFindNextMatch();
    // Back to the built season for the next input.
    mdaCareerLoadImage(gSaved.data(), u32(gSaved.size()));
    return 0;
}
