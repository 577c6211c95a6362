// The short league of game mode 2: four sample clubs over block B, a round a
// frame with quick results, each match's meeting record and summary written
// as after a played match, the table logged after every round; then back to
// the main menu.
#include "competition/competition_catalogue.h"
#include "competition/league_meetings.h"
#include "competition/league_summary.h"
#include "competition/mode_blocks.h"
#include "console/log.h"
#include "football/squads.h"
#include "overlays/career/season_build.h"
#include "overlays/league_prog/league_prog_state.h"
#include "overlays/league_work/league_work.h"
#include "runtime/flow_state.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

constexpr u8 kLeagueCompetition = 11;
// Byte offsets in the meeting data. Both blocks hold all players of side 0 and then all of side 1,
// with one byte per squad entry and two per id.
constexpr u32 kSquadBytesAt = 2, kSquadIdsAt = 38, kMeetingPlayers = kLeagueMeetingPlayers;

// Sets up a fresh league in slots 0 to n - 1. Four clubs give 2 * 3 = 6 rounds with a half length
// of 3; fewer than two give no rounds, so the next step goes straight to the final table.
void start(LpoState* s) {
    LpoLeague& l = s->league;
    l = LpoLeague{};
    u16 clubs[kLpoLeagueClubs];
    u32 n = u32(mstSampleClubs(clubs, int(kLpoLeagueClubs), 1));
    // Stored one higher, because 0 means that the slot stands for its own number.
    for (u32 i = 0; i < n; ++i) s->slotTeam[i] = u16(clubs[i] + 1);
    n &= ~1u;   // the circle wants an even count
    l.clubs = u8(n);
    l.rounds = u8(n < 2 ? 0 : 2 * (n - 1));
    l.started = 1;
    s->userSlot = 0;
    lwoLayBlockB();
    // The resets come before the competition is set, so that they cannot wipe the choice.
    mdbReset();
    mdbResetMeetings();
    mdbSetCurrentCompetition(kLeagueCompetition);
    lpoSetStage(0, 0, u8(l.rounds / 2), l.rounds);
    logf("league: %u clubs over %u rounds, competition %u", n, l.rounds, mdbCurrentCompetition());
    for (u32 i = 0; i < n; ++i) logf("league: slot %u team %u", i, s->slotTeam[i] - 1u);
}

// Round r of the circle: place 0 stays, the others turn; the second half
// plays the first again with the sides exchanged.
std::pair<u8, u8> fixture(u32 clubs, u32 round, u32 match) {
    // Needs an even count of at least two, since c is the divisor. With four clubs, round 0 gives
    // 0 v 3 and 1 v 2; round 3 has the same r and gives 3 v 0 and 2 v 1.
    const u32 c = clubs - 1, r = round % c;
    auto at = [&](u32 p) { return p == 0 ? 0u : 1 + (p - 1 + r) % c; };
    u8 home = u8(at(match)), away = u8(at(clubs - 1 - match));
    // Place 0 would otherwise be at home throughout a half, so its match changes sides in odd
    // turns. In the second half the test is inverted for every match: round 1 gives 1 v 0 and
    // round 4 gives 0 v 1.
    if ((match == 0 && (r & 1)) != (round >= c)) std::swap(home, away);
    return {home, away};
}

// What the match hands the meeting writer: both line-ups' squad bytes and ids.
std::vector<u8> meetingSource(u8 home, u8 away) {
    std::vector<u8> src(kLeagueMeetingBytes, 0);
    const u8 slots[2] = {home, away};
    for (u32 side = 0; side < 2; ++side)
        for (u32 j = 0; j < kMeetingPlayers; ++j) {
            const u32 id = lpoSquadSlotPlayerId(slots[side], j);
            // An empty squad place is marked 255; a filled one carries its own position.
            src[kSquadBytesAt + side * kMeetingPlayers + j] = id ? u8(j) : 255;
            wrU16(src.data() + kSquadIdsAt + 2 * (side * kMeetingPlayers + j), u16(id));
        }
    return src;
}

// Books one club's side of a result, so a match needs two calls with the goals exchanged. Totals
// are kept in bytes, hence the casts back after the addition.
void enter(LpoLeague& l, u8 club, u8 scored, u8 conceded) {
    l.scored[club] = u8(l.scored[club] + scored);
    l.conceded[club] = u8(l.conceded[club] + conceded);
    if (scored > conceded) l.won[club]++, l.points[club] = u16(l.points[club] + 3);
    else if (scored == conceded) l.drawn[club]++, l.points[club]++;
    else l.lost[club]++;
}

void playMatch(LpoState* s, u8 home, u8 away, u32 seed) {
    LpoLeague& l = s->league;
    // The XOR with a non-zero constant gives the away side a different seed from the home side.
    const u8 hg = faoQuickGoals(seed), ag = faoQuickGoals(seed ^ 0x9e3779b9u);
    if (u8* c = mdbCompanion()) {
        // The two team slots are put in place before the meeting is recorded and the summary
        // built.
        c[48] = home;
        c[49] = away;
    }
    const std::vector<u8> src = meetingSource(home, away);
    mdbRecordMeeting(src.data(), 0);
    mdbClearMatchSummary();
    mdbBuildMatchSummary();
    enter(l, home, hg, ag);
    enter(l, away, ag, hg);
    // The table already holds the result here; what follows only logs the user's own matches.
    if (home != s->userSlot && away != s->userSlot) return;
    const u8 opponent = home == s->userSlot ? away : home;
    logf("league: round %u: slot %u v slot %u  %u-%u", l.round + 1u, home, away, hg, ag);
    const u8 at = mdbFindMeeting(opponent);
    // Reads the meeting back as a check on what was written. Byte 1 packs the round above two side
    // bits: 21 means round 5, side 1.
    if (const u8* m = mdbMeeting(at))
        logf("league: meeting %u with slot %u, round byte %u (round %u, side %u), first ids %u v %u", at, m[0], m[1],
             m[1] >> 2, m[1] & 3, rdU16(m + kSquadIdsAt), rdU16(m + kSquadIdsAt + 2 * kMeetingPlayers));
}

void logTable(const LpoState* s, const char* what) {
    const LpoLeague& l = s->league;
    std::array<u8, kLpoLeagueClubs> order{};
    for (u32 i = 0; i < l.clubs; ++i) order[i] = u8(i);
    auto diff = [&](u8 c) { return int(l.scored[c]) - int(l.conceded[c]); };
    // Sorts by points, then goal difference, then goals scored: at equal points 6:4 stands above
    // 4:2. The sort is stable, so clubs level on all three stay in slot order.
    std::stable_sort(order.begin(), order.begin() + l.clubs, [&](u8 a, u8 b) {
        if (l.points[a] != l.points[b]) return l.points[a] > l.points[b];
        if (diff(a) != diff(b)) return diff(a) > diff(b);
        return l.scored[a] > l.scored[b];
    });
    logf("league: %s after round %u of %u", what, l.round, l.rounds);
    for (u32 p = 0; p < l.clubs; ++p) {
        const u8 c = order[p];
        logf("league:   %u. slot %u team %u  W%u D%u L%u  %u:%u  %u pts", p + 1, c, s->slotTeam[c] - 1u, l.won[c],
             l.drawn[c], l.lost[c], l.scored[c], l.conceded[c], l.points[c]);
    }
}

}  // namespace

// Does one piece of work per frame: the set-up, then one round at a time, then the final table. A
// league of six rounds therefore takes eight calls, and only the last returns 1.
int lpoLeagueStep(LpoState* s) {
    LpoLeague& l = s->league;
    if (!l.started) {
        start(s);
        return 0;
    }
    if (l.round < l.rounds) {
        // The stage record must name this round before its matches are played, because readers of
        // the current round take it from there.
        lpoSetStage(0, l.round, u8(l.rounds / 2), l.rounds);
        for (u32 m = 0; m < l.clubs / 2u; ++m) {
            const auto [home, away] = fixture(l.clubs, l.round, m);
            // The seed depends on round and match alone: round 2, match 1 gives 2 * 131 + 1 + 1 =
            // 264 before mixing.
            playMatch(s, home, away, faoMix(l.round * 131u + m + 1));
        }
        l.round++;
        logTable(s, "table");
        return 0;
    }
    logTable(s, "final table");
    // Lets the next call begin a new league from the set-up.
    l.started = 0;
    flowSetMode(0, FLOW_MAIN_MENU);
    return 1;
}
