// The database the match image slots' tests read: an empty image with the
// class-1 emblem ids of three clubs.
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"
#include "console/memory.h"
#include "football/database.h"
#include "football/teams.h"
#include "runtime/heap.h"
#include "runtime/overlay.h"

#include <cstring>

#include <initializer_list>

void slotsTestInstallTeams() {
    dbResetAll();
    dbInstallDatabaseFile(static_cast<u8*>(memCalloc(1, 1, kDbFileSize)));
    for (TeamId t : {68, 69, 70}) dbSetTeamEmblemIdClub(t, EmblemId(t));
}

// Every club's record naming its stock emblem, 0..134 in team order.
void slotsTestInstallStockClubs() {
    dbResetAll();
    dbInstallDatabaseFile(static_cast<u8*>(memCalloc(1, 1, kDbFileSize)));
    for (TeamId t = 67; t <= 201; ++t) dbSetTeamEmblemIdClub(t, EmblemId(t - 67));
}

// A career whose mode data block A holds one stage of the given clubs as the
// current one, at the given event.
void slotsTestLayCareer(u8 event, const u16* teams, u32 count) {
    const u32 area5 = ovlAreaFixedBase(5), block = area5 + 0x5500;
    std::memset(mem::ptr(block), 0, kModeBlockASize);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset), block);
    wrU32(mem::ptr(area5 + kModeBlockAPointersOffset + 16), block + kCompRecordOffset);
    mdaSetCurrentEvent(event);
    u8* rec = compRecord();
    rec[kCompStageCount] = 1;
    compSetCompStageCount(0, 1);
    compSetStageTeamCount(0, u8(count));
    compSetTeamCount(u8(count));
    for (u32 i = 0; i < count; ++i) {
        rec[i] = u8(i);
        rec[kCompRankLists + i] = u8(i);
        wrU16(mdaTeamSlot(i), teams[i]);
    }
}
