// The career season seen from one club: where it plays, its index there, the
// season objectives, the two club calendars and the player's next match.
#pragma once

#include "console/types.h"

inline constexpr u32 kCalendarSide0 = 1804;   // inside the block A header
inline constexpr u32 kCalendarSide1 = 2220;
inline constexpr u32 kCalendarEntries = 104;
inline constexpr u32 kNextMatchSlots = 5301;
inline constexpr u32 kObjectiveFlags40 = 40;
inline constexpr u32 kObjectiveFlags41 = 41;
inline constexpr u32 kCompanionSide0Slot = 52;   // ModeACompanion: the match's two team slots
inline constexpr u32 kCompanionSize = 64;

struct ClubCalendarEntry {
    u8 week;     // bits 0-5 week, bits 6-7 day slot + 1 (or the carried value)
    u8 event;    // event code, 255 for a cleared entry
    u8 round;    // bits 0-5 round from 0, bit 6 bye, bit 7 away
    u8 opponent; // team slot, 255 none
};
static_assert(sizeof(ClubCalendarEntry) == 4);

// ModeACompanion through block A's second pointer word (null while absent).
u8* mdaCompanion();

u8 compFindSlotInEvent(u32 event, u32 club, u32 mode);
u8 compIndexOfSlotInEvent(u32 event, u32 club);
u8 compStageOfSlotInEvent(u32 event, u32 club);
u8 compLeagueOfSlot(u32 club);
u8 compClubInSeasonLeague(u32 kind, u32 club);
u8 compKindHasClub(u32 kind, u32 club);
u8 compKindHasClubAlias(u32 kind, u32 club);
u8 compUnitOfClubInKind(u32 kind, u32 club);
u8 compUnitOfClubInKindAlias(u32 kind, u32 club);
u8 compIndexOfClubInKind(u32 kind, u32 club);
u8 compClubSideInRound(u32 club, u32 event, u32 round);
u8 compClubSideInCurrentEvent(u32 club, u32 round);

// Whether a final position is secured (mode 0) or out of reach (mode 1) once
// the match being played ends goals1:goals2. The check leaves the record as
// it found it.
u8 compObjectiveCheck(u32 side, u32 goals1, u32 goals2, u32 kind, u32 mode);
#define OBJ_ENTRY(K) \
    u8 compObjectiveSecured##K(u32 side, u32 goals1, u32 goals2); \
    u8 compObjectiveOutOfReach##K(u32 side, u32 goals1, u32 goals2);
OBJ_ENTRY(0) OBJ_ENTRY(1) OBJ_ENTRY(2) OBJ_ENTRY(3) OBJ_ENTRY(4) OBJ_ENTRY(5) OBJ_ENTRY(6)
#undef OBJ_ENTRY

u8* mdaClearClubCalendar();
void mdaBuildClubCalendar();
ClubCalendarEntry* mdaClubCalendar(u32 side);   // 104 entries, null while absent
ClubCalendarEntry* mdaFindCalendarEntry(u32 club, u32 week, u32 kind);
void mdaFindNextMatch();
u8 mdaNextMatchSlot(u32 side);
