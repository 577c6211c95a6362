/*
 * Answers questions about the career's current event from three sources: its number, looked up in
 * fixed lists and tables; the current stage's record, for round progress; and the cup record, for
 * finals. Nothing is cached here, so an answer holds only for the state at the time of the call.
 * The stage round checks answer 0 when there is no stage record, so a 0 from them does not prove
 * that the stage is under way or short of its last round.
 */
#include "competition/career_events.h"

#include "competition/career_calendar.h"
#include "competition/career_clubs.h"
#include "competition/career_record.h"
#include "competition/competition_record.h"
#include "competition/cup_bracket.h"
#include "competition/mode_blocks.h"
#include "net/online.h"
#include "runtime/game_work.h"

#include <initializer_list>

namespace {

constexpr u32 kEvents = 26;

bool in(u32 e, std::initializer_list<u32> set) {
    for (u32 v : set)
        if (e == v) return true;
    return false;
}

// The current stage's round against its round count.
const StageRecord* currentStage() { return mdaBlock() ? compStageRecord(compCurrentStage()) : nullptr; }
bool atLastRound() {
    const StageRecord* s = currentStage();
    // currentRound counts from 0, so a stage of 38 rounds is in its last one when this reads 37.
    return s && s->rounds == s->currentRound + 1;
}
bool notStarted() {
    const StageRecord* s = currentStage();
    return s && s->currentRound == 0;
}

// This list and the next share no event, and 0 and 6 are in neither: mdaStageAtLastRound and
// mdaStageNotStarted cover those two.
bool cupFinalEvent(u32 e) { return in(e, {2, 7, 8, 13, 15, 16, 20, 22, 24, 25}); }
bool roundEvent(u32 e) { return in(e, {1, 12, 14, 18, 19, 21, 23}); }

u32 companionWord9() {
    const u8* c = mdaCompanion();
    return c ? rdU32(c + 36) : 0;
}

}  // namespace

u8 mdaEventMatchKind() {
    switch (mdaEventKind(mdaCurrentEvent())) {
    case 0: case 5: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    default: return 255;
    }
}

u8 mdaEventKindOfCurrent() { return onlIsOnline() ? 255 : mdaEventKind(mdaCurrentEvent()); }
u8 mdaCurrentEventOrZero() { return onlIsOnline() ? 0 : mdaCurrentEvent(); }
int mdaEventIs4or10() {
    const u8 e = mdaCurrentEvent();
    return mdaBlock() && (e == 4 || e == 10) ? 1 : 0;
}

u8 mdaEventGroupA() {
    static constexpr u8 kGroups[18] = {3, 3, 3, 0, 2, 1, 3, 3, 3, 0, 2, 1, 4, 4, 4, 4, 0, 4};
    if (!mdaBlock()) return 0;
    const u8 e = mdaCurrentEvent();
    // Group 0 is ambiguous: it is the table's entry for events 3, 9 and 16, and also the answer
    // without the block or past event 25.
    return e < 18 ? kGroups[e] : e < kEvents ? 4 : 0;
}

u8 mdaEventGroupB(u32 e) {
    static constexpr u8 kGroups[kEvents] = {0, 1, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3,
                                            3, 3, 3, 2, 4, 4, 5, 5, 4, 4, 5, 5, 6};
    return mdaBlock() && e < kEvents ? kGroups[e] : 0;
}

u8 mdaEventTier(u32 e) {
    const u8 mode = gwbGameMode();
    if (mode != GAME_MODE_CAREER) return mode == 0 || mode == 5 || mode == 7 || mode == 8 ? 0 : 2;
    if (e == 0 || e == 5) {
        const u8 state = mdaSeasonStateByte();
        if (state == 1) return 4;
        if (state != 0) return 2;
        // The byte is a league index, as compClubInSeasonLeague compares it with one. Leagues 0
        // and 4 take the default, and so does the 255 of an absent record.
        switch (mdaSeasonByte9()) {
        case 1: case 2: return 5;
        case 3: return 3;
        default: return 4;
        }
    }
    if (e == 6 || e == 8 || e == 11) return 4;
    if (e == 14 || e == 15) return 3;
    return 2;
}

int mdaEventIsMarkedCup(u32 e) { return in(e, {15, 20, 22, 24}) ? 1 : 0; }

int mdaCupRoundCheck() { return in(mdaCurrentEvent(), {2, 15, 16}) ? cupAtMarkedRound() : 0; }
int mdaEventStageCheck() { return mdaBlock() && cupFinalEvent(mdaCurrentEvent()) ? cupAtFinal() : 0; }

int mdaEventFinalHasUser() {
    const u8* r = cupRecord();
    if (!r || !cupFinalEvent(mdaCurrentEvent())) return 0;
    const u32 cup = r[1];
    const u8* h = cupHeader(cup);
    const u8* cur = h ? cupSlot(cup, h[2]) : nullptr;
    if (!cur) return 0;
    // Header byte 16 is the value that mdaFindNextMatch matches against byte 0 of the cup's slots.
    // At 1 the answer is 1 without looking at a club; only at 2 are the current slot's clubs
    // examined.
    if (h[16] == 1) return 1;
    if (h[16] != 2) return 0;
    for (const u8 side : {cur[5], cur[6]}) {
        const u8 club = cupTeamSlotOf(side);
        // The range test comes first because a side without a club can give a number past the last
        // team slot.
        if (club >= kModeTeamSlots || !mdaTeamSlotUserMark(club)) continue;
        for (u32 n = 0; n < rdU16(h + 6); ++n)
            if (const u8* s = cupSlot(cup, n); s && (cupTeamSlotOf(s[5]) == club || cupTeamSlotOf(s[6]) == club))
                return 1;
    }
    return 0;
}

int mdaStageAtLastRound() { return in(mdaCurrentEvent(), {0, 6}) && atLastRound() ? 1 : 0; }
int mdaEventAtLastRound() { return roundEvent(mdaCurrentEvent()) && atLastRound() ? 1 : 0; }
int mdaStageNotStarted() { return in(mdaCurrentEvent(), {0, 6}) && notStarted() ? 1 : 0; }
int mdaEventNotStarted() { return roundEvent(mdaCurrentEvent()) && notStarted() ? 1 : 0; }

int mdaFinalCheck() {
    if (mdaEventKindFlag() != 1 || mdaEventMatchKind() == 2) return 0;
    return cupPlayerAtFinalOfEvent();
}

int mdaCompetitionIdEnabled(u32 id) {
    if (id < 60 || id > 66) return 1;
    const u8* c = mdaCompanion();
    // Ids 60 to 66 map to bits 0 to 6 of the companion's word at byte 56, so id 63 tests bit 3.
    // Without a companion these seven are off, while other ids stay on.
    return c && (rdU32(c + 56) >> (id - 60)) & 1 ? 1 : 0;
}

int mdaMatchRecordFlag25() { return onlIsOnline() ? 0 : (companionWord9() >> 25) & 1; }

u8 mdaConstant97() { return 97; }
