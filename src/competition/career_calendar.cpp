// The season objectives and the two club calendars of the career.
#include "competition/career_calendar.h"

#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"
#include "overlays/career/career.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Size of the points table in the objective check; the ranks read there are capped to it.
constexpr u32 kRanks = 32;

// Without a companion block the answer is 255, which the calendar builder rejects as a club.
u8 companionSlot(u32 side) {
    const u8* c = mdaCompanion();
    return c ? c[kCompanionSide0Slot + (side & 1)] : 255;
}

// The trial works on the live record, which is put back whole afterwards:
// real results, decided bits and tables are never left changed.
class RecordKeeper {
public:
    // Copies the whole record up front, so the destructor can restore it on whichever way the
    // scope is left.
    explicit RecordKeeper(u8* rec) : rec_(rec), copy_(rec, rec + kCompRecordSize) {}
    ~RecordKeeper() { std::memcpy(rec_, copy_.data(), kCompRecordSize); }
    RecordKeeper(const RecordKeeper&) = delete;
    RecordKeeper& operator=(const RecordKeeper&) = delete;

private:
    u8* rec_;
    std::vector<u8> copy_;
};

}  // namespace

// Enters the two given scores as the result of the current round, rebuilds the table, notes the
// club's rank and all points, then restores the record. Mode 0 answers whether the objective is
// secured, mode 1 whether it is out of reach. A missing block, or a club that is not ranked in the
// stage, answers 0 in both modes.
u8 compObjectiveCheck(u32 side, u32 goals1, u32 goals2, u32 kind, u32 mode) {
    u8* rec = compRecord();
    u8* h = mdaHeader();
    const u32 stage = compCurrentStage();
    const StageRecord* s = compStageRecord(stage);
    if (!rec || !h || !s || !mdaCompanion()) return 0;
    const u32 c = s->currentRound, R = s->rounds;
    const u8 club = companionSlot(side);
    const u32 base = compStageBase(stage);

    // q and pts are declared outside the trial scope because the verdict needs them after the
    // record has been restored.
    s32 q = -1;
    u32 pts[kRanks] = {};
    {
        RecordKeeper keep(rec);
        u32 team1 = kCompTeams, team2 = kCompTeams;
        // The first list place holding each club wins; kCompTeams stands for not found.
        for (u32 i = 0; i < s->listLength && base + i < kCompTeams; ++i) {
            if (rec[base + i] == companionSlot(0) && team1 == kCompTeams) team1 = base + i;
            if (rec[base + i] == companionSlot(1) && team2 == kCompTeams) team2 = base + i;
        }
        // If either team's round is already decided, the given goals are ignored and the table is
        // built from the stored results.
        if (team1 < kCompTeams && team2 < kCompTeams && c < R && !compRoundDecided(team1, c) &&
            !compRoundDecided(team2, c)) {
            // Goals are stored as bytes, so larger values are held at 255 instead of wrapping.
            compSetGoals(team1, c, 0, u8(std::min<u32>(goals1, 255)));
            compSetGoals(team2, c, 0, u8(std::min<u32>(goals2, 255)));
            compSetGoals(team1, c, 1, 0);
            compSetGoals(team2, c, 1, 0);
            compSetRoundDecided(team1, c, 1);
            compSetRoundDecided(team2, c, 1);
        }
        compClearResults();
        compRebuildStandings(255, rec + kCompRankLists, rec + kCompStandings);
        const u32 ranked = std::min<u32>(s->teams, kRanks);
        // An empty rank keeps 0 points. Ranks count from 0, so q = 0 is the top of the table.
        for (u32 r = 0; r < ranked; ++r) {
            const u8 i = compStageTeamAt(r, stage);
            if (i == 255) continue;
            pts[r] = compIndexPoints(i);
            if (q < 0 && compTeamSlotOfIndex(i) == club) q = s32(r);
        }
    }
    if (q < 0) return 0;   // the club does not play in this stage

    const bool event12 = mdaCurrentEvent() == 12;
    // t is the number of places inside the target and v says whether the club stands there now.
    // Kind 3 is the exception: it wants exactly the third place, not the first three. An unknown
    // kind leaves t at 0 and v false.
    u32 t = 0;
    bool v = false;
    switch (kind) {
    case 0: t = 1; v = q == 0; break;
    case 1: case 2: case 4: t = event12 ? 1 : 2; v = u32(q) < t; break;
    case 3: t = 3; v = q == 2; break;
    case 5: t = 2; v = q < 2 && !(h[kObjectiveFlags41] & 0x40); break;
    case 6: t = 15; v = q < 15; break;
    default: break;
    }
    if (kind == 4 && (h[kObjectiveFlags40] & 0x08) && club == mdaMatchSlot1() && mode == 0) v = false;
    // Until the points test below, out of reach is simply the opposite of being inside the target.
    bool u = !v;
    // Kinds without a target keep their plain verdicts: there is no rank
    // inside the target to compare with.
    if (R > 0 && c < R - 1 && q < 31 && t > 0 && t < 31) {
        // m is the most the remaining rounds can bring at 3 points each: with R = 38 and c = 35 it
        // is 6. For a two-place target, a club inside is secure only if the third team's points
        // plus 6 stay below its own; a club outside is out of reach only if its points plus 6 stay
        // below the second team's. Equal points settle neither. In the last round this is skipped
        // and the rank alone decides.
        const u32 m = 3 * (R - c - 1);
        if (v && !(pts[t] + m < pts[q])) v = false;
        if (u && !(pts[q] + m < pts[t - 1])) u = false;
    }
    // Only the secured verdict is remembered in the header; asking for out of reach changes no
    // flags.
    if (mode == 0 && v) {
        if (kind == 5) h[kObjectiveFlags41] |= 0x20;
        if (kind == 4 && club == mdaMatchSlot1()) h[kObjectiveFlags40] |= 0x04;
    }
    return mode == 1 ? u : v;
}

// Makes a pair of entry points for each kind, differing only in the mode passed.
#define OBJ_ENTRY(K)                                                                                   \
    u8 compObjectiveSecured##K(u32 side, u32 g1, u32 g2) { return compObjectiveCheck(side, g1, g2, K, 0); } \
    u8 compObjectiveOutOfReach##K(u32 side, u32 g1, u32 g2) { return compObjectiveCheck(side, g1, g2, K, 1); }
OBJ_ENTRY(0) OBJ_ENTRY(1) OBJ_ENTRY(2) OBJ_ENTRY(3) OBJ_ENTRY(4) OBJ_ENTRY(5) OBJ_ENTRY(6)
#undef OBJ_ENTRY

ClubCalendarEntry* mdaClubCalendar(u32 side) {
    u8* h = mdaHeader();
    if (!h || side > 1) return nullptr;
    return reinterpret_cast<ClubCalendarEntry*>(h + (side ? kCalendarSide1 : kCalendarSide0));
}

// Event and opponent 255 mark an unused entry. Week 0 does not, because the builder starts at week
// 0 as well.
u8* mdaClearClubCalendar() {
    for (u32 side = 0; side < 2; ++side)
        if (ClubCalendarEntry* e = mdaClubCalendar(side))
            for (u32 n = 0; n < kCalendarEntries; ++n) e[n] = ClubCalendarEntry{0, 255, 0, 255};
    return mdaHeader();
}

namespace {

// Chooses how makeEntry finds the opponent and whether a row without one still gives an entry.
enum class Row : u8 { League, Cup, Stage, Open, RoundRobin };

struct CalendarRow {
    u8 kind;
    u8 event;
    Row row;
    u8 sideEvent;   // round robins: the event that gives the side
};

// In the order the builder tries them in each (week, day slot).
constexpr CalendarRow kRows[] = {
    {0, 0, Row::League, 0},      {1, 1, Row::League, 1},      {2, 2, Row::Cup, 0},
    {5, 8, Row::Cup, 0},         {21, 4, Row::Stage, 0},      {22, 5, Row::Open, 0},
    {8, 14, Row::RoundRobin, 14}, {9, 15, Row::Cup, 0},       {10, 16, Row::Cup, 0},
    {11, 17, Row::Stage, 0},     {12, 18, Row::RoundRobin, 18}, {13, 19, Row::RoundRobin, 19},
    {14, 20, Row::Cup, 0},       {15, 21, Row::RoundRobin, 18}, {16, 22, Row::Cup, 0},
    {17, 23, Row::RoundRobin, 23}, {18, 24, Row::Cup, 0},     {19, 25, Row::Cup, 0},
};

// Cheap test of whether a row can concern the club at all, made before the schedule is asked.
// Kinds without a case, such as 5 or 22, pass here; for the cups among them makeEntry still drops
// the row when the club has no tie.
bool rowApplies(const CalendarRow& row, u32 club) {
    const u8 state = mdaSeasonStateByte();
    const u8 format = mdaRecByte505();
    switch (row.kind) {
    case 0: return state == 0 && compKindHasClub(0, club) && compClubInSeasonLeague(0, club);
    case 1: return state == 0;
    case 2: return state == 0 && compClubInSeasonLeague(2, club);
    case 21: return state == 0 && compStageIndexOfSlot(30, club) != 255;
    case 8: return compKindHasClub(8, club);
    case 11: return format == 1 && mdaRecByte504() == 1 && compStageIndexOfSlot(13, club) != 255;
    case 12: return format == 1 && mdaRecPair507(0) && compKindHasClub(12, club);
    case 13: return format == 1 && mdaRecPair507(1) && compKindHasClub(13, club);
    case 14: return format == 1 && mdaRecPair511(1);
    case 15: return format == 2 && mdaRecPair507(0) && compKindHasClub(15, club);
    case 16: return format == 2 && mdaRecPair511(0);
    case 17: return format == 2 && mdaRecPair507(1) && compKindHasClub(17, club);
    case 18: return format == 2 && mdaRecPair511(1);
    default: return true;
    }
}

// Turns a team index into the opponent's team slot. Both an index of 255 and a round without a
// match come back as kCompNoMatch.
u8 opponentSlot(u8 index, u32 round) {
    if (index == 255) return kCompNoMatch;
    const u8 o = compOpponentInRound(round, index);
    return o == kCompNoMatch ? kCompNoMatch : compTeamSlotOfIndex(o);
}

// One entry for a row that has a match in (w, d); false when it makes none.
bool makeEntry(const CalendarRow& row, u32 club, u32 w, u32 d, u8 running, ClubCalendarEntry& e) {
    // The schedule counts rounds from 1, with 0 read as round 0 here. The cup search takes the
    // number as it is, the other rows take the round from 0.
    const u32 number = faoGroupQueryB(row.kind, w, d);
    const u32 round = number ? number - 1 : 0;
    // Week and round use six bits each, leaving the top two free: in the week byte for the running
    // bits, in the round byte for 0x80 (side) and 0x40 (bye).
    e = ClubCalendarEntry{u8(w & 0x3f), row.event, u8(round & 0x3f), 255};
    u8 bits = running;
    switch (row.row) {
    case Row::League: {
        e.opponent = u8(faoGroupQueryD(w, d, club));
        if (compClubSideInRound(club, row.event, round) == 1) e.round |= 0x80;
        if (row.kind == 0) bits = u8(d + 1);
        break;
    }
    case Row::Cup: {
        const u8* tie = cupFindTieOfSlot(compUnitOfClubInKind(row.kind, club), club, number);
        if (!tie) return false;
        const bool bye = tie[22] & CUP_BYE;
        const bool onSide1 = cupTeamSlotOf(tie[5]) == club;
        // A bye has no opponent, so that field keeps its 255.
        if (bye) e.round |= 0x40;
        else e.opponent = cupTeamSlotOf(onSide1 ? tie[6] : tie[5]);
        const u32 leg = faoGroupQueryC(row.kind, w, d);
        // The first-listed club gets the side bit in leg 2 and the other club in any other leg, so
        // the two entries of one tie never both carry it.
        if (onSide1 ? leg == 2 : leg != 2) e.round |= 0x80;
        if (row.kind == 2) bits = 0;
        break;
    }
    case Row::Stage: {
        const u32 stage = row.kind == 21 ? 30 : 13;
        const u8 o = opponentSlot(compStageIndexOfSlot(stage, club), round);
        if (o == kCompNoMatch) return false;
        e.opponent = o;
        bits = 0;
        break;
    }
    case Row::Open:
        // No opponent is looked up for this row; only the event changes with the season state.
        if (mdaSeasonStateByte() != 0) e.event = 11;
        break;
    case Row::RoundRobin:
        // Unlike a stage row, a round without an opponent still makes an entry, with kCompNoMatch
        // in the opponent field.
        e.opponent = opponentSlot(compIndexOfSlotInEvent(row.event, club), round);
        if (compClubSideInRound(club, row.sideEvent, round) == 1) e.round |= 0x80;
        break;
    }
    // Week 10 with bits 2 is stored as 10 + 128 = 138.
    e.week = u8((e.week & 0x3f) | (bits & 3) << 6);
    return true;
}

}  // namespace

// Fills both calendars in order of week, day slot and kRows. Entries beyond the last one written
// keep what they held, so the calendars have to be cleared with mdaClearClubCalendar before a
// rebuild.
void mdaBuildClubCalendar() {
    if (mdaCurrentEvent() > 25 || !compRecord() || !mdaHeader() || !cupRecord() || !compTail()) return;
    const u8 format = mdaRecByte505();
    for (u32 side = 0; side < 2; ++side) {
        const u8 club = companionSlot(side);
        ClubCalendarEntry* list = mdaClubCalendar(side);
        // Also catches the 255 that companionSlot gives without a companion.
        if (club >= 179 || !list) continue;
        u32 n = 0;
        for (u32 w = 0; w <= 52; ++w)
            for (u32 d = 0; d < 2; ++d) {
                // Starts afresh in each day slot and then follows the last entry made: once a row
                // stores bits 0, later rows of the same slot that keep the running value store 0
                // too.
                u8 running = u8(d + 1);
                for (const CalendarRow& row : kRows) {
                    // Kinds 11 to 14 belong to format 1 and 15 to 18 to format 2, so at most one
                    // of the two groups reaches the calendar.
                    if (row.kind >= 11 && row.kind <= 14 && format != 1) continue;
                    if (row.kind >= 15 && row.kind <= 18 && format != 2) continue;
                    if (!rowApplies(row, club) || faoGroupQueryA(row.kind, w, d) != 1) continue;
                    ClubCalendarEntry e;
                    if (!makeEntry(row, club, w, d, running, e)) continue;
                    running = u8(e.week >> 6);
                    if (n < kCalendarEntries) list[n++] = e;   // a full calendar takes no more
                }
            }
    }
}

// Returns the first entry of the club's calendar in that week. Kind 2 wants bits equal to 2, while
// kinds 0 and 1 both accept bits 0 or 1. Weeks 64 to 103 pass the range check but match nothing,
// since a stored week has six bits.
ClubCalendarEntry* mdaFindCalendarEntry(u32 club, u32 week, u32 kind) {
    if (kind > 2 || week > 103) return nullptr;
    u32 side;
    // If both sides hold the same club, side 0's calendar is searched.
    if (club == companionSlot(0)) side = 0;
    else if (club == companionSlot(1)) side = 1;
    else return nullptr;
    ClubCalendarEntry* list = mdaClubCalendar(side);
    if (!list) return nullptr;
    for (u32 n = 0; n < kCalendarEntries; ++n) {
        const u8 bits = list[n].week >> 6;
        if ((list[n].week & 0x3f) == week && (kind == 2 ? bits == 2 : bits < 2)) return &list[n];
    }
    return nullptr;
}
