// Standings, positions and round results asked by (event, club slot): the
// slot is turned into the event's team index first; a club the event does
// not hold, or block A refused, answers 0.
#include "competition/career_calendar.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "overlays/career/career.h"

namespace {

u8 indexOf(u32 event, u32 slot) { return compRecord() ? compIndexOfSlotInEvent(event, slot) : 255; }

template <typename T, typename Read>
T bySlot(u32 event, u32 slot, Read read) {
    const u8 i = indexOf(event, slot);
    return i == 255 ? T(0) : read(i);
}

constexpr u8 kLeagueEvent = 0, kEventSix = 6;

}  // namespace

u8 compSlotPoints(u32 event, u32 slot) { return bySlot<u8>(event, slot, compIndexPoints); }
u16 compSlotConceded(u32 event, u32 slot) { return bySlot<u16>(event, slot, compIndexConceded); }
u16 compSlotScored(u32 event, u32 slot) { return bySlot<u16>(event, slot, compIndexScored); }
u8 compSlotLosses(u32 event, u32 slot) { return bySlot<u8>(event, slot, compIndexLosses); }
u8 compSlotDraws(u32 event, u32 slot) { return bySlot<u8>(event, slot, compIndexDraws); }
u8 compSlotWins(u32 event, u32 slot) { return bySlot<u8>(event, slot, compIndexWins); }
u8 compFinalPositionOfSlot(u32 event, u32 slot) { return bySlot<u8>(event, slot, compFinalPosition); }

u8 compTeamPositionAtRound(u32 round, u32 event, u32 slot) {
    // A round at or past the stage's last reads the last one's byte.
    return bySlot<u8>(event, slot, [round](u8 i) { return compRoundCode(compRecord() + kCompPositions, i, round); });
}

u8 compLeagueRoundResult(u32 slot, u32 round) {
    if (!compRecord()) return 0;
    const u8 event = mdaCurrentEvent();
    if (event == kEventSix) return compMeetingCode(0, 0, 0);
    if (event != kLeagueEvent) return 0;
    const u8 league = compLeagueOfSlot(slot);
    const StageRecord* s = compStageRecord(league);
    const u8 i = s ? compStageIndexOfSlot(league, slot) : 255;
    if (i == 255 || round >= s->rounds) return 0;
    const u8 o = compOpponentInRound(round, i);
    if (o == kCompNoMatch || compTeamSlotOfIndex(o) == 254) return 0;
    return compMeetingCode(i, o, s->roundsPerCycle ? round / s->roundsPerCycle : 0);
}

u8 compPreviousRoundInfo() {
    const u8 current = compCurrentStageRound();
    return current == 0 ? 0 : u8(faoRoundQuery(current - 1u));
}
