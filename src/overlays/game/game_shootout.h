// The penalty shoot-out: a series of kicks from the spot, five a team and then
// one each until a round parts them. The engine stages it as the whole match
// in the game mode of the series alone, and after a level full time when the
// match must have a winner, behind a presentation of event kind 36. Every
// kick's outcome comes from the series' own random stream: the match's shared
// stream draws nothing for it. In a network match the host tells each kick as
// it is decided, and a follower's run-up waits for the host's kick and takes
// it: kicker, aim, the keeper's guess and the outcome.
#pragma once

#include "console/types.h"

struct GmoCrowdMatchState;

// The series bytes the commentary reads beside the match state record's turn
// bytes: the keeper's reaction zone 0-5 (0 and 3 one post, 2 and 5 the other,
// 1 and 4 the middle; 3-5 high), the aim (0x80, 0x10, 0x20 low at the first
// post, the middle and the second post; 0xc0, 0x40, 0x60 high; 0 none), the
// kick flag (1 in sudden death) and the kicker's actor number.
struct GmoShootoutBytes {
    u8 keeperZone;
    u8 aimCode;
    u8 kickFlag;
    u8 kicker;
};
GmoShootoutBytes* gmoShootoutBytes();
// Non-zero while the series is not ready for its lines: none staged, or its
// players still on their way to their places.
int gmoShootoutWaitCond();

// The series' steps, kept in flow level 2.
enum GmoSeriesStep : s32 {
    GMO_SERIES_WALK = 1,      // the players go to their places
    GMO_SERIES_PLACED = 8,    // the kicker waits at the spot
    GMO_SERIES_KICK = 9,      // the run-up and the kick
    GMO_SERIES_RESULT = 10,   // the kick's result is known
    GMO_SERIES_DECIDED = 11,  // the deciding kick is taken
    GMO_SERIES_OVER = 12,
};
inline constexpr u32 kGmoSeriesRounds = 5;

// A new match: no series. The draw rule stays as the caller set it.
void gmoShootoutReset();
// A level full time goes to a series (the match must have a winner); off by
// default. The match start sets it for every match.
void gmoShootoutOnDraw(int on);
// At the end of the second half: 1 when extra time follows (the match must
// have a winner and has none yet).
int gmoShootoutExtraTime();
// At full time: 1 when a series follows; its presentation is staged. Level is
// judged with the rules record: a second leg (which always needs a winner)
// by its aggregate.
int gmoShootoutAtFullTime();
// One play step: 1 while the series holds the step (waiting for its
// presentation to end, or under way); 0 before it and once it is decided.
int gmoShootoutStep();
// Non-zero from the series' presentation on: play's own moves stand still.
int gmoShootoutRuns();
// The turn bytes of the match state record: kicks taken, the current kick's
// result (255 while it is not known) and the keeper facing it.
void gmoShootoutTurn(GmoCrowdMatchState* out);
// The series' tally of a team (its goals from the spot), kicks taken and the
// winning team (-1 while none).
s16 gmoShootoutTally(u32 team);
u32 gmoShootoutKicks();
int gmoShootoutWinner();
