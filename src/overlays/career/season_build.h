// The career overlays' season set-up over block A's competition record:
// round-robin stages for any number of clubs (a free place when the count is
// odd) and quick results for computer matches.
#pragma once

#include "competition/cup_tie.h"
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
//
// The player's cup match of the week is sent to be played as well when
// `cupPlay` is set: after its round the step answers 3, the match's tie held
// for the match start; the played match comes back with `cup` set, its goals
// and its shoot-out's tallies, and goes in before the next round.
enum : u8 { FAO_OWN_QUICK = 0, FAO_OWN_PLAY = 1, FAO_OWN_RESULT = 2 };
struct FaoOwnMatch {
    u8 mode;
    u8 goals[2];
    u8 cup = 0;                // the result is a cup leg's
    u8 shootout[2] = {0, 0};   // a cup leg's shoot-out tallies (home, away), 0 0 without one
    u8 cupPlay = 0;            // the player's next cup leg is played
};
int faoSeasonStep(u32 clubs, u32 seed, const FaoOwnMatch& own = {});

// The season's knock-out cup: a bracket of n clubs (team slots) in block A's
// cup record, ties over two legs but for the final when asked; answers the
// cup number, -1 when the record is absent or full.
s32 faoBuildCup(const u8* slots, u32 n, u32 twoLegs);
// Plays the cup's next leg in its play order with a quick result from the
// seed: a bye passes, a decided tie sends its winner on (aggregate, then a
// shoot-out). Answers 0 once the final is decided and nothing is left.
int faoPlayCupLeg(u32 cup, u32 seed);
// The career's cups count no away goals: a level aggregate goes to a shoot-out.
inline constexpr u32 kFaoCupAwayGoals = 0;
// The cup's next leg in play order (no tie once the cup is over or for a bye).
CupLeg faoCupNextLeg(u32 cup);
// A played leg in place of the quick one: its goals (home, away) and, when it
// stayed level, its shoot-out's tallies (home, away; a quick series from the
// seed when none came back). Answers the winner's bracket team index once the
// tie is decided, else 255; the cup moves on to its next leg.
u8 faoEnterCupLeg(u32 cup, const u8* goals, const u8* shootout, u32 seed);
u8 faoCupWinner(u32 cup);   // team slot, 255 while the final is open
