#include "net/party_result.h"

#include "console/log.h"
#include "net/adhoc_group.h"
#include "net/adhoc_match.h"
#include "net/adhoc_msg.h"
#include "net/adhoc_stages.h"
#include "net/session_bytes.h"
#include "net/session_data.h"
#include "net/session_points.h"
#include "net/session_records.h"
#include "overlays/game/game_stats.h"
#include "screens/setup/csel_least.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kNamesAt = 1, kMacsAt = 257, kStringsAt = 322, kNameSize = 32, kStringSize = 48;
constexpr u32 kMembersMax = 8, kRecordsMax = 4;
// The member strings of eight members would reach into the ladder's stage
// bytes: each is written as at most 31 bytes and a zero.
constexpr u32 kStringWritten = 32;

s32 gSideGain[2] = {};   // the points of the last match's two sides

const u8* memberMac(const u8* table, u32 m) { return table + kMacsAt + 6 * m; }

// The side of the match a group slot plays: 0 the left, 1 the right.
u32 sideOfSlot(int slot) { return cselSide(slot) > 0 ? 1 : 0; }

}  // namespace

void partySideClubs() {
    MatchSetup* s = mstSetup();
    const int members = std::min(adhocMatchingGetClientNum() + 1, int(kMembersMax));
    for (int side = 0; side < 2; ++side)
        for (int m = 0; m < members; ++m) {
            const s8 at = cselSide(m);
            const u16 club = mod_adhoc_member_team(m);
            if (at == 0 || (at > 0) != (side == 1) || club == 0xFFFF) continue;
            s->teamId[side] = club;   // the side's first member picks its club
            break;
        }
}

void partyMembersNote() {
    const u8* g = a4p_groupinfo_get();
    if (!g) return;
    u8* table = sessDataPtr() + kSdMembers;
    u8* records = sessDataPtr() + kSdMemberRecords;
    u8 oldTable[kMacsAt + 6 * kMembersMax];
    u8 oldRecords[kSdMemberRecordSize * kRecordsMax];
    std::memcpy(oldTable, table, sizeof oldTable);
    std::memcpy(oldRecords, records, sizeof oldRecords);
    const u32 oldCount = std::min<u32>((oldTable[0] & 15) + 1u, kRecordsMax);
    const u32 count = std::min<u32>(u32(adhocMatchingGetClientNum()) + 1, kMembersMax);
    std::memset(table, 0, kStringsAt + kStringSize * (kMembersMax - 1) + kStringWritten);
    std::memset(records, 0, sizeof oldRecords);
    table[0] = u8(count - 1);
    for (u32 m = 0; m < count; ++m) {
        std::memcpy(table + kNamesAt + kNameSize * m, g + kGiNames + kNameSize * m, kNameSize - 1);
        std::memcpy(table + kMacsAt + 6 * m, m == 0 ? g + kGiHostMac : g + kGiChildMacs + 6 * (m - 1), 6);
        if (m >= kRecordsMax) continue;
        for (u32 o = 0; o < oldCount; ++o)
            if (std::memcmp(memberMac(oldTable, o), memberMac(table, m), 6) == 0)
                std::memcpy(records + kSdMemberRecordSize * m, oldRecords + kSdMemberRecordSize * o, kSdMemberRecordSize);
    }
}

int partyRecordMatch() {
    if (!gmoMatchResultPtr()) {
        logf("party: no match result to record");
        return 0;
    }
    const int own = am_get_own_index();
    const u32 side = sideOfSlot(own);
    // Members play on both sides: each side's points, the own side's last so
    // the result stays the console's own.
    sessBuildResult(1 - side);
    gSideGain[1 - side] = s32(sessMatchPoints());
    sessBuildResult(side);
    gSideGain[side] = s32(sessMatchPoints());
    sessClampResult();
    sessCountProfile();
    const u8* r = sessGetResult();
    sbWr32(sessProfilePtr() + kSpDate, sbRd32(r));
    sessSetDirty(1);
    const u8* course = sessCourseState();
    const u32 stage = sbRd32(course + 4), match = sbRd32(course + 8);
    const int ladder = partyLadderRecord(r[4], r[5], r[6], r[7]);
    logf("party: recorded %u-%u for side %u; profile %u-%u-%u; ladder stage %u match %u %s", r[4 + side], r[5 - side], side,
         sbRd32(sessProfilePtr() + kSpWins), sbRd32(sessProfilePtr() + kSpDraws), sbRd32(sessProfilePtr() + kSpLosses), stage,
         match, ladder == 2 ? "cleared" : ladder == 1 ? "won" : "not won");
    return 1;
}

int partyLadderRecord(u32 goals0, u32 goals1, u32 extra0, u32 extra1) {
    // The ladder is the party's, the same on every console: it counts from
    // the left side, the host's, whose club the history keeps as the home club.
    sessSetLastScore(goals0, goals1, extra0, extra1);
    sessLadderRecordMatch();
    if (goals0 + extra0 <= goals1 + extra1) return 0;
    // A win moves on to the stage's next match, the last one to the next stage.
    u8* course = sessCourseState();
    const u32 stage = sbRd32(course + 4), match = sbRd32(course + 8);
    if (!sessGetClearedFlag()) {
        sbWr32(course + 8, std::min<u32>(match + 1, std::max<u32>(sessCurrentStageTeamCount(), 1) - 1));
        return 1;
    }
    if (stage + 1 < u32(kSessMainStages)) {
        sbWr32(course + 4, stage + 1);
        sbWr32(course + 8, 0);
    }
    return 2;
}

void partyPointsRows() {
    s32 gains[kRecordsMax] = {};
    for (u32 m = 0; m < kRecordsMax; ++m) gains[m] = gSideGain[sideOfSlot(int(m))];
    lpdSetMemberGains(gains, int(kRecordsMax));
    lpdSetRows(3);
}
