// The career overlays' season set-up over block A's competition record:
// round-robin stages for any number of clubs (a free place when the count is
// odd) and quick results for computer matches.
#pragma once

#include "console/types.h"

// The seasons' own number stream: a mix of a seed, and a quick result's goals.
u32 faoMix(u32 x);
u8 faoQuickGoals(u32 seed);

// Appends a round-robin stage of n clubs (team slots) meeting `cycles` times;
// answers the stage number, or -1 when the record is absent or full.
s32 faoBuildLeagueStage(const u8* slots, u32 n, u32 cycles);
// A quick result for every match of the round that has two real clubs and
// is not decided yet, drawn from the seed; the matches are counted in.
void faoPlayRoundQuick(u32 stage, u32 round, u32 seed);
// Enters one match's goals and marks both teams' round decided.
void faoEnterResult(u32 stage, u32 round, u32 match, u8 homeGoals, u8 awayGoals);

// The season's calendar as the career overlay lays it: league round r in
// week r, day slot 0; the national cup's legs one a week from week 1, day
// slot 1. The match of a kind in (week, day slot), or none.
struct SeasonDate {
    bool match;
    u8 round;   // from 1
    u8 leg;     // 0 one leg, 1 first, 2 second
};
SeasonDate faoSeasonDate(u32 kind, u32 week, u32 day);
u8 faoSeasonLeagueOpponent(u32 week, u32 club);   // team slot, 255 none

// One step of the career overlay's season: the first builds a league of
// `clubs` clubs meeting twice (slot 0 the player's), each later one plays the
// next round with quick results and logs the table; after the last round it
// logs the final table and answers 1.
//
// The player's own match of a round: a quick result like the others, or sent
// to be played (the step answers 2 before playing the round, the companion
// record naming the match), or the goals (home, away) that the played match
// gave, entered before the round's other matches.
enum : u8 { FAO_OWN_QUICK = 0, FAO_OWN_PLAY = 1, FAO_OWN_RESULT = 2 };
struct FaoOwnMatch {
    u8 mode;
    u8 goals[2];
};
int faoSeasonStep(u32 clubs, u32 seed, const FaoOwnMatch& own = {});

// The season's knock-out cup: a bracket of n clubs (team slots) in block A's
// cup record, ties over two legs but for the final when asked; answers the
// cup number, -1 when the record is absent or full.
s32 faoBuildCup(const u8* slots, u32 n, u32 twoLegs);
// Plays the cup's next leg in its play order with a quick result from the
// seed: a bye passes, a decided tie sends its winner on (aggregate, then
// penalties). Answers 0 once the final is decided and nothing is left.
int faoPlayCupLeg(u32 cup, u32 seed);
u8 faoCupWinner(u32 cup);   // team slot, 255 while the final is open
