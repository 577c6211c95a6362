// The commentary's copy of the league stage table: the snapshot taken when
// the match information is built, and the table as it would stand with the
// current score and the round's other results applied.
#include "commentary/match_info.h"

#include "commentary/queries.h"
#include "competition/competition_record.h"
#include "competition/mode_blocks.h"
#include "football/database.h"
#include "football/match_rules_side_bytes.h"
#include "overlays/league_prog/league_prog.h"
#include "overlays/league_prog/league_standings.h"
#include "runtime/game_work.h"

#include <utility>

namespace {

// The round's other fixtures in the mode data blocks.
constexpr u32 kFixtureListA = 832108;
constexpr u32 kFixtureListB = 69168;
// Nine fixtures in four runs: 36 bytes of team id pairs, 18 bytes of goals, 18 more of goals, then
// nine flag bytes from offset 72, so 36 + 18 + 18 + 9 = 81.
constexpr u32 kFixtureListSize = 81;
constexpr u32 kFixturesMax = 9;

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

// Rows store ids in this reduced form and lookups reduce theirs too, so both must go through it to
// match. A negative id becomes -1, the mark of an emptied row.
s16 baseId(s32 id) { return id < 0 ? s16(-1) : s16(dbBaseTeamId(TeamId(id))); }

// What the running competition answers: block A in the career, the
// competition programme otherwise.
struct Stage {
    static u32 teams() {
        if (!career()) return lpoResident() ? lpoStageTeams(lpoCurrentStage()) : 0;
        const StageRecord* s = compStageRecord(compCurrentStage());
        return s ? s->teams : 0;
    }
    // Turns a table place into the index the accessors below take; a place must not be passed to
    // them directly.
    static u32 indexAt(u32 pos) { return career() ? compCurrentStageTeamAt(pos) : lpoStageTeamIndexAt(pos); }
    static s32 teamId(u32 i) { return s32(career() ? compTeamIdOfIndex(i) : lpoTeamIdOfIndex(i)); }
    static s32 points(u32 i) { return career() ? compIndexPoints(i) : lpoStandingPoints(i); }
    static s32 goalsFor(u32 i) { return career() ? compIndexScored(i) : lpoStandingGoalsFor(i); }
    static s32 goalsAgainst(u32 i) { return career() ? compIndexConceded(i) : lpoStandingGoalsAgainst(i); }
    // The position at the latest round played.
    static s32 position(u32 i) {
        if (!career()) return lpoStandingPosition(i);
        u8* r = compRecord();
        if (!r || i >= kCompTeams) return 0;
        // Reads the entry one before the current round: round 5 reads entry 4, and round 0 stays
        // at entry 0 instead of wrapping.
        const u8 round = compCurrentStageRound();
        return compRoundCode(r + kCompPositions, i, round ? round - 1u : 0u);
    }
};

void emptyRow(CmiStandingRow& r) {
    // The -1 points put an unused row behind a team on 0 when cmiProjectTable sorts the whole
    // array.
    r = CmiStandingRow{};
    r.teamId = r.points = r.position = r.goalsFor = r.goalsAgainst = -1;
}

u8 gapByte(s32 v) { return u8(v < 0 ? 0 : v > 255 ? 255 : v); }

// The own row's gap on the snapshot: the lead over the first row below
// position 1, else the points missing to the row above its position.
u8 snapshotGap(const CmiStandingTable& t, const CmiStandingRow& own) {
    const s32 n = t.count;
    // Expects rows in table order. A leader on 30, with rows on 30, 30 and 27 at positions 1, 1
    // and 3, gets 3; a table where all share position 1 gives 0.
    if (own.position == 1) {
        for (s32 j = 0; j < n; ++j)
            if (t.rows[j].position != 1) return gapByte(own.points - t.rows[j].points);
        return 0;
    }
    // The first row with the own position tops its tied group, so the row before it stands higher
    // even when the own row is further down that group.
    for (s32 j = 0; j < n; ++j)
        if (t.rows[j].position == own.position) return j > 0 ? gapByte(t.rows[j - 1].points - own.points) : 0;
    return 0;
}

// Selection sort of rows [from, to) by key, highest first: the first row
// with the highest key moves to each place in turn.
template <typename Key>
void selectSort(CmiStandingRow* rows, s32 from, s32 to, Key key) {
    // Equal keys can still change order through the swap: A3, B3, C5 end as C, B, A. Nothing may
    // rely on the order of rows with the same key.
    for (s32 k = from; k < to - 1; ++k) {
        s32 best = k;
        for (s32 j = k + 1; j < to; ++j)
            if (key(rows[j]) > key(rows[best])) best = j;
        if (best != k) std::swap(rows[k], rows[best]);
    }
}

// Positions from a key within rows [from, to): a new sub-group starts where
// the key changes; its rows take base + the sub-group's first index.
template <typename Key>
void rankBy(CmiStandingRow* rows, s32 from, s32 to, s32 base, Key key) {
    // Needs rows already sorted by the same key. With base 1 and from 0, keys 9, 7, 7, 4 get
    // positions 1, 2, 2, 4. The index is that of the whole table, so a group starting at index 4
    // is numbered from 5.
    s32 first = from;
    for (s32 j = from; j < to; ++j) {
        if (j > from && key(rows[j]) != key(rows[j - 1])) first = j;
        rows[j].position = s16(base + first);
    }
}

// Compares positions, not keys, so it has to run after rankBy. Three rows on one position get 2
// each.
void countTies(CmiStandingRow* rows, s32 from, s32 to) {
    for (s32 j = from; j < to; ++j) {
        u8 n = 0;
        for (s32 k = from; k < to; ++k)
            if (k != j && rows[k].position == rows[j].position) ++n;
        rows[j].tiedOthers = n;
    }
}

// Splits one group level on points, by goal difference and then by goals scored. Indexes 1 to 3
// with differences 5, 2, 2 take positions 2, 3, 3; if the last two scored 8 and 10, the 10 moves
// up and they become 3 and 4. Rows equal on both keep a shared position.
void breakTies(CmiStandingRow* rows, s32 g, s32 end) {
    auto diff = [](const CmiStandingRow& r) { return s32(r.goalsFor) - r.goalsAgainst; };
    auto scored = [](const CmiStandingRow& r) { return s32(r.goalsFor); };
    selectSort(rows, g, end, diff);
    rankBy(rows, g, end, 1, diff);
    countTies(rows, g, end);
    bool shared = false;
    for (s32 j = g; j < end; ++j) shared = shared || rows[j].tiedOthers;
    if (!shared) return;
    for (s32 j = g; j < end;) {
        s32 k = j + 1;
        while (k < end && rows[k].position == rows[j].position) ++k;
        if (k - j > 1) {
            selectSort(rows, j, k, scored);
            rankBy(rows, j, k, 1, scored);
        }
        j = k;
    }
    countTies(rows, g, end);
}

// Positions, ties and gaps are stale after this until the caller sorts and ranks again. A 2-1
// gives home 3 points.
void applyResult(CmiStandingRow& home, CmiStandingRow& away, s32 gh, s32 ga) {
    home.applied = away.applied = 1;
    if (gh == ga) {
        home.points = s16(home.points + 1);
        away.points = s16(away.points + 1);
    } else {
        CmiStandingRow& w = gh > ga ? home : away;
        w.points = s16(w.points + 3);
    }
    home.goalsFor = s16(home.goalsFor + gh);
    home.goalsAgainst = s16(home.goalsAgainst + ga);
    away.goalsFor = s16(away.goalsFor + ga);
    away.goalsAgainst = s16(away.goalsAgainst + gh);
}

const u8* fixtureList() {
    u8* b = career() ? mdaBlock() : mdbBlock();
    const u32 at = career() ? kFixtureListA : kFixtureListB;
    const u32 size = career() ? kModeBlockASize : kModeBlockBSize;
    // Null when the block is absent or too short for the whole list, so the caller needs no
    // further bounds check.
    return b && at + kFixtureListSize <= size ? b + at : nullptr;
}

s16 readS16(const u8* p) { return s16(u16(p[0] | (p[1] << 8))); }

// The other fixtures of the round, up to the first one whose teams have no rows.
void applyFixtures(CommentaryMatchInfo* info) {
    CmiStandingTable& t = info->table;
    t.complete = 1;
    const u8* list = fixtureList();
    if (!list) return;
    // The match being played is left out, as the caller has credited it: 20 teams leave 9 others,
    // 18 leave 8. Below four rows the loop does not run.
    const s32 n = t.count / 2 - 1;
    for (s32 i = 0; i < n && u32(i) < kFixturesMax; ++i) {
        CmiStandingRow* home = cmiFindStandingRow(info, readS16(list + 4 * i));
        CmiStandingRow* away = home ? cmiFindStandingRow(info, readS16(list + 4 * i + 2)) : nullptr;
        if (!home || !away) return;
        if (!info->night && list[72 + i]) {
            home->applied = away->applied = 0;
            t.complete = 0;
            continue;
        }
        // Each side's goals are the sum of two stored parts. Fixture 3 has its ids at 12 and 14,
        // home goals at 42 and 60, away goals at 43 and 61, and its flag at 75.
        applyResult(*home, *away, list[36 + 2 * i] + list[54 + 2 * i], list[37 + 2 * i] + list[55 + 2 * i]);
    }
}

// prevLast is the last row of the group above. With points 30, 30, 27, 25 at positions 1, 1, 3, 4,
// row 2 gives both leaders a gap of 3 and takes 3 itself, and row 3 takes 2. Leaders with nobody
// below them keep 0.
void setGaps(CmiStandingTable& t) {
    const s32 n = t.count;
    s32 prevLast = -1;
    for (s32 j = 0; j < n; ++j) {
        CmiStandingRow& r = t.rows[j];
        if (j > 0 && r.position != t.rows[j - 1].position) {
            if (t.rows[j - 1].position == 1)
                for (s32 k = 0; k < j; ++k) t.rows[k].gap = gapByte(t.rows[k].points - r.points);
            prevLast = j - 1;
        }
        r.aboveRank = prevLast < 0 ? 0 : u8(t.rows[prevLast].position);
        r.gap = prevLast < 0 ? 0 : gapByte(t.rows[prevLast].points - r.points);
    }
}

}  // namespace

// The pointer names a slot, not a team: after a sort another team may stand there, so use it
// before sorting.
CmiStandingRow* cmiFindStandingRow(CommentaryMatchInfo* info, s32 teamId) {
    if (!info) return nullptr;
    const s16 id = baseId(teamId);
    CmiStandingTable& t = info->table;
    for (s32 j = 0; j < t.count && u32(j) < kCmiStandingRows; ++j)
        if (t.rows[j].teamId == id) return &t.rows[j];
    return nullptr;
}

const CmiStandingRow* cmiFindStandingRow(const CommentaryMatchInfo* info, s32 teamId) {
    return cmiFindStandingRow(const_cast<CommentaryMatchInfo*>(info), teamId);
}

u32 cmiStageTeamCount() { return Stage::teams(); }
u32 cmiStageTeamIndexAt(u32 pos) { return Stage::indexAt(pos); }
s32 cmiStageTeamId(u32 index) { return Stage::teamId(index); }

s32 cmiRuleSideByte(u32 side) { return mrlSideByte1(int(side)); }

void cmiSnapshotTable(CommentaryMatchInfo* info) {
    CmiStandingTable& t = info->table;
    for (CmiStandingRow& r : t.rows) emptyRow(r);
    t.count = 0;
    t.valid = 0;
    for (CmiStandingRow& r : t.ownRow) r.teamId = r.points = r.position = -1;
    // Leaves with valid at 0 and taken untouched, which is why cmiProjectTable tests valid before
    // it copies taken back.
    if (gwbGameMode() == GAME_MODE_COMPETITION || info->kind != kMatchLeague) return;
    t.valid = 1;
    // a stage holds at most a table's rows
    const u32 n = Stage::teams();
    t.count = s16(n < kCmiStandingRows ? n : kCmiStandingRows);
    for (s32 j = 0; j < t.count; ++j) {
        CmiStandingRow& r = t.rows[j];
        const u32 i = Stage::indexAt(u32(j));
        r.teamId = baseId(Stage::teamId(i));
        r.compIndex = u8(i);
        r.points = s16(Stage::points(i));
        const s32 pos = Stage::position(i);
        // Without a positive position the row takes its place in the stage order, so j = 0 gives
        // 1.
        r.position = s16(pos > 0 ? pos : j + 1);
        r.goalsFor = s16(Stage::goalsFor(i));
        r.goalsAgainst = s16(Stage::goalsAgainst(i));
        // This is a copy, so the later projection changes the rows but leaves ownRow as it was at
        // the snapshot.
        for (u32 s = 0; s < 2; ++s)
            if (r.teamId == baseId(info->teamId[s])) t.ownRow[s] = r;
    }
    for (CmiStandingRow& own : t.ownRow)
        if (own.position > 0) own.gap = snapshotGap(t, own);
    for (u32 j = 0; j < kCmiStandingRows; ++j) t.taken[j] = t.rows[j];
}

int cmiProjectTable(CommentaryMatchInfo* info) {
    CmiStandingTable& t = info->table;
    if (info->kind != kMatchLeague || !t.valid) return 0;
    // a second opening projects the snapshot again, not the projected rows
    for (u32 j = 0; j < kCmiStandingRows; ++j) t.rows[j] = t.taken[j];
    CmiStandingRow* own[2] = {cmiFindStandingRow(info, info->teamId[0]), cmiFindStandingRow(info, info->teamId[1])};
    // a playing team without a row leaves nothing to credit
    if (!own[0] || !own[1]) {
        t.complete = 0;
        return 0;
    }
    applyResult(*own[0], *own[1], cmqGetScore(0), cmqGetScore(1));
    applyFixtures(info);
    // Unused rows are sorted too; their -1 points drop them behind the rows ranked next.
    selectSort(t.rows, 0, s32(kCmiStandingRows), [](const CmiStandingRow& r) { return s32(r.points); });
    const s32 n = t.count;
    auto points = [](const CmiStandingRow& r) { return s32(r.points); };
    rankBy(t.rows, 0, n, 1, points);
    for (s32 j = 0; j < n;) {
        s32 k = j + 1;
        while (k < n && t.rows[k].points == t.rows[j].points) ++k;
        for (s32 m = j; m < k; ++m) t.rows[m].tiedOthers = u8(k - j - 1);
        j = k;
    }
    const s32 C = info->competition;
    // In the career and in competitions 15 and 20, rows level on points stay level; elsewhere
    // goals split them.
    if (!career() && C != 15 && C != 20) {
        for (s32 j = 0; j < n;) {
            // Read before breakTies rewrites tiedOthers, or the walk would step by the wrong size.
            const s32 size = t.rows[j].tiedOthers + 1;
            const s32 end = j + size < n ? j + size : n;
            if (size > 1) breakTies(t.rows, j, end);
            j = end;
        }
    }
    setGaps(t);
    return 1;
}
