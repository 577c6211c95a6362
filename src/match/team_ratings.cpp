/*
 * Boils eleven 36-byte ability entries down to five ratings from 0 to 100. mchSideRatings collects
 * the entries from the players of a match, mchGetTeamRatings from the squad data of the game mode
 * in use, and both pass them to mchRateEleven, which sorts and averages them. The entry buffers
 * start zeroed, so a player without a record rates lowest instead of leaving stray bytes.
 */
#include "match/team_ratings.h"

#include "competition/career_squads.h"
#include "competition/competition_predicates.h"
#include "competition/mode_blocks.h"
#include "football/match_team_data.h"
#include "football/players.h"
#include "football/squads.h"
#include "match/match_players.h"
#include "overlays/career/career.h"
#include "overlays/league_common/league_common.h"
#include "overlays/league_prog/league_prog.h"
#include "runtime/game_work.h"
#include "runtime/overlay.h"

#include <cstring>

namespace {

constexpr u8 kListA[5] = {2, 3, 23, 6, 24};
constexpr u8 kListB[5] = {16, 4, 23, 7, 12};
constexpr s32 kProgrammeOverlay = 17;

// Reorders the caller's array: after the ascending sort the six highest values sit at 5 to 10, so
// up to five weak or absent players do not pull the result down.
s32 sixBestAverage(s32 v[11]) {
    mchSortValues(v, 0, 10);
    s32 sum = 0;
    for (int i = 5; i < 11; ++i) sum += v[i];
    return sum / 6;
}

void copyEntry(u8 dst[36], const void* src) {
    if (src) std::memcpy(dst, src, 36);
}

}  // namespace

void mchSortValues(s32* values, s32 first, s32 last) {
    if (!values || first >= last) return;
    const s32 pivot = values[(first + last) / 2];
    s32 i = first, j = last;
    // The strict comparisons stop on values equal to the pivot, which keeps both scans inside the
    // range.
    for (;;) {
        while (values[i] < pivot) ++i;
        while (values[j] > pivot) --j;
        if (i >= j) break;
        const s32 t = values[i];
        values[i] = values[j];
        values[j] = t;
        ++i;
        --j;
    }
    mchSortValues(values, first, i - 1);
    mchSortValues(values, j + 1, last);
}

void mchRateEleven(u8 out[5], const u8 entries[11][36]) {
    u8 r[5];
    for (int k = 0; k < 5; ++k) {
        s32 a[11], b[11];
        for (int i = 0; i < 11; ++i) {
            // Stretches 50 to 100 onto 0 to 100: 75 becomes 50, and a zero byte becomes -100.
            a[i] = (s32(entries[i][kListA[k]] & 0x7f) - 50) * 2;
            b[i] = (s32(entries[i][kListB[k]] & 0x7f) - 50) * 2;
        }
        const s32 h = (sixBestAverage(a) + sixBestAverage(b)) / 2;
        // Averages of 60 and 70 give 65 and then 78; from 84 up the factor passes 100 and the cap
        // holds.
        const s32 v = s32(f32(h) * 1.2f);
        r[k] = u8(v > 100 ? 100 : v < 0 ? 0 : v);
    }
    std::memcpy(out, r, 5);
}

void mchSideRatings(u8 out[5], int side, int slotMode, int which) {
    u8 e[11][36] = {};
    const SideTeamRecord* t = mtdSideTeam(side);
    for (u32 i = 0; i < 11; ++i) {
        const u32 s = slotMode == 1 && t ? t->order[i] : i;
        if (const MatchPlayer* p = mchPlayer(u32(side), s))
            copyEntry(e[i], (which ? p->abilities : p->baseAbilities).bytes);
    }
    mchRateEleven(out, e);
}

void mchSideBaseRatings(u8 out[5], int side) { mchSideRatings(out, side, 0, 0); }

void mchGetTeamRatings(u8 out[5], TeamId team, u32 source) {
    u8 e[11][36] = {};
    const u32 mode = gwbGameMode();
    const bool career = mode == GAME_MODE_CAREER && mdaIsActive() == 1 && faoSituationCode() != 14;
    // The overlay test stands before the lpo and lco calls, so they are not made while another
    // overlay is in the area.
    const bool programme = mode != GAME_MODE_CAREER && ovlGetAreaOverlay(5) == kProgrammeOverlay &&
                           lpoProgState() == 2 && mdbIsLeagueContext() == 1 && lcoCompetitionId() != 14;
    for (u32 i = 0; i < 11; ++i) {
        if (career)
            copyEntry(e[i], faoPlayerRecord(mdaSquadPlayerId(team, i)));
        else if (programme)
            copyEntry(e[i], lcoPlayerRecord(lpoSquadPlayerId(team, i)));
        else if (const PlayerAbilities* a = dbSquadPlayerAbilities(team, i, source))
            copyEntry(e[i], a->bytes);
    }
    mchRateEleven(out, e);
}

void mchGetTeamRatingsSrc0(u8 out[5], TeamId team) { mchGetTeamRatings(out, team, 0); }
void mchGetTeamRatingsSrc1(u8 out[5], TeamId team) { mchGetTeamRatings(out, team, 1); }
