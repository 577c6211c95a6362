// Fuzz target: block A as a saved career brings it back. A built season
// (leagues of six and four clubs meeting twice, an eight-club cup over two
// legs) is edited by the input: bytes 0-3 set the current event, the season
// state byte, the cup of event 2 and the format byte; then every 4 bytes
// are a patch (a 24-bit place in the competition record, the cup record, the
// companion record and the header, one after another, and its new byte).
// The edited season is recomputed and asked its cup, calendar, objective
// and next-match questions.
#include "support/fuzz_console.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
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

constexpr u32 kBlockAt = 0x5500;      // block A's fixed place in area 5
constexpr u32 kCompanionAt = 0x5300;  // below it
constexpr u32 kHeaderBytes = 5400;

struct Part {
    u8* at;
    u32 size;
};
std::vector<u8> gSeason;   // the competition record, cup record, companion and header as built

Part parts[4];

void point() {
    const u32 area5 = ovlAreaFixedBase(5);
    const u32 block = area5 + kBlockAt;
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset), block);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 8), area5 + kCompanionAt);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 16), block + kCompRecordOffset);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 24), block + kCupBracketOffset);
    parts[0] = {compRecord(), kCompRecordSize};
    parts[1] = {cupRecord(), kCupBracketSize};
    parts[2] = {mdaCompanion(), kCompanionSize};
    parts[3] = {mdaHeader(), kHeaderBytes};
}

void save() {
    gSeason.clear();
    for (const Part& p : parts) gSeason.insert(gSeason.end(), p.at, p.at + p.size);
}

void restore() {
    u32 off = 0;
    for (const Part& p : parts) {
        std::memcpy(p.at, gSeason.data() + off, p.size);
        off += p.size;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::mapMemory();
    onlSetOnline(0);
    gwbSetGameMode(GAME_MODE_CAREER);
    point();
    std::memset(mdaBlock(), 0, kModeBlockASize);
    std::memset(mdaCompanion(), 0, kCompanionSize);
    for (u32 s = 0; s < kModeTeamSlots; ++s) wrU16(mdaTeamSlot(s), u16(100 + s));
    mdaTeamSlot(2)[2] = 1;
    const u8 six[6] = {0, 1, 2, 3, 4, 5}, four[4] = {6, 7, 8, 9};
    faoBuildLeagueStage(six, 6, 2);
    faoBuildLeagueStage(four, 4, 2);
    compSetCompStageCount(0, 1);
    for (u32 r = 0; r < 4; ++r) faoPlayRoundQuick(0, r, 7);
    compStageRecord(0)->currentRound = 4;
    cupCreate(8, 0, 1, 1, 0);
    for (u32 n = 0; n < 8; ++n) cupSetTeamTableEntry(0, n, u8(n));
    mdaCompanion()[kCompanionSide0Slot] = 2;
    mdaCompanion()[kCompanionSide0Slot + 1] = 3;
    save();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > (1u << 16)) return 0;
    restore();
    mdaSetCurrentEvent(u8(data[0] % 30));
    mdaSetSeasonStateByte(data[1] % 3);
    mdaSetSeasonByte1(data[2]);
    mdaSetRecByte505(data[3]);
    for (size_t i = 4; i + 4 <= size; i += 4) {
        u32 at = (data[i] | data[i + 1] << 8 | data[i + 2] << 16) % u32(gSeason.size());
        for (const Part& p : parts) {
            if (at < p.size) {
                p.at[at] = data[i + 3];
                break;
            }
            at -= p.size;
        }
    }
    compRecompute();
    for (u32 cup = 0; cup < kCupMax; ++cup) {
        for (u32 club = 0; club < 12; ++club) {
            (void)cupTeamStillIn(cup, club);
            (void)cupFindTieOfSlot(cup, club, 1);
        }
        (void)cupAllDecided(cup);
        cupBuildPlayOrder(cup);
    }
    (void)cupAtFinal();
    (void)cupPlayerAtFinalOfEvent();
    (void)cupClubHasBye(2);
    mdaClearClubCalendar();
    mdaBuildClubCalendar();
    (void)mdaFindCalendarEntry(2, 3, 0);
    mdaFindNextMatch();
    for (u32 kind = 0; kind < 8; ++kind) (void)compObjectiveCheck(0, 2, 1, kind, kind & 1);
    for (u32 kind = 0; kind < 23; ++kind) (void)compIndexOfClubInKind(kind, 2);
    (void)compClubSideInCurrentEvent(2, 1);
    return 0;
}
