// The session records' exchange at a match's end. Every console sends its
// exchange record to the host; the host takes each member's and hands them
// all round, its own among them, so that every console receives the record
// of every other. A member knows the host holds its record when the host
// hands it back. The wait ends at 60 s (code 8) with what came in.
#pragma once

#include "console/types.h"

inline constexpr u32 kSexPacketSize = 4 + 236;   // header, then the record as it stands
inline constexpr u32 kSexDoneSize = 4;
inline constexpr u32 kSexWaitLimitMs = 60000;
inline constexpr u32 kSexTimeoutCode = 8;
// A console without a match in a split party's round waits this long for the
// round's first record or results (the others play their match meanwhile),
// then the exchange's limit.
inline constexpr u32 kSexRoundWaitMs = 600000;

// At the match's end, with the result still in the engine: the group's other
// members become the participants, the result and the own record are built
// and the channel opens. 1 when an exchange runs.
int sexBegin();
// A member of a split party with no match in the round (on Yes to the next
// match) waits for the round's results from the host. 1 when the wait runs.
int sexBeginWait();
// One frame of the exchange: 1 once it is over (every record in and, on the
// host, every member's handed round; or the limit).
int sexStep();
int sexActive();
// The wait's code: 0, or 8 when the limit ended it.
u32 sexLastCode();
// One datagram from a console of the group: 1 taken, 0 dropped (logged).
int sexTake(const u8* mac, const u8* packet, int size);
void sexEnd();

// The answers to a party's "Play the next match?" on the same channel: each
// member tells the host its answer, the host tells every member whether the
// party goes on (every member said Yes) or ends (a member said No, or not
// every member answered within 60 s, code 8). The 60 s count from when every
// member is at the question: until then the host waits for members still on
// their way as long as each is heard from within 60 s, and tells the members
// once all are there.
inline constexpr u32 kSexAskWaitMs = 60000;
int sexAskOpen();               // as the question opens: 1 when the channel is open
void sexAskAnswer(int yes);     // the console's own answer (the question's limit is a No)
int sexAskStep();               // 0 waiting, 1 the party goes on, 2 it ends
int sexAskTake(const u8* mac, const u8* packet, int size);   // one datagram: 1 taken
int sexAskLeaver();             // the member whose No ended it, -1 none
u32 sexAskCode();               // 8 when the wait ended it
void sexAskClose();

// A console past its exchange and not yet at the question (on the points
// display) tells the host, or the host every member, that it is on its way,
// once a second. Ended by the question, an exchange or `sexComingEnd`.
void sexComingStep();
void sexComingEnd();
