// Squad selection: the rating of a player at a formation position, the
// scarcity of positions, and the engine that fills the eleven positions and
// writes the slot order back.
#pragma once

#include "console/types.h"

struct AbilitySnapshot;

struct LineupWork {
    u8 computerSide;      // the computer manages the side
    u8 useFitness;
    u8 excluded;          // squad slot the strategy leaves out, 255 none
    u8 squadSize;         // starters and bench; below 11 means 23
    u8 markLimit;         // most starters with the restricted mark
    u8 benchMarkLimit;
    u8 order[32];         // squad slot per order position
    u8 available[32];     // by squad slot
    u8 lightlyInjured[32];
    u8 empty[32];
    u8 marked[32];
    const AbilitySnapshot* abilities[32];
    u8 codes[11];
    u8 coords[10][2];
    u8 fitPercent[32];
    u8 strain[32];
};

struct LineupLevels {
    u8 p0 = 2, p1 = 2;
};

using RatingMasks = u32[3];

// The engine's working lists for one side.
struct LineupLists {
    u8 taken[32];      // by squad slot
    u8 cand[32];       // by squad slot: may still be chosen
    u8 assign[32];     // squad slot by order position, 255 empty
    u8 fixed[11];      // by formation position
    u8 rested[32];     // left out for the mirror tries
    u8 stratPos[12];   // strategy placements, the key player last; 255 unused
    u8 stratSlot[12];
    u32 masks[11][3];  // rating masks of the eleven positions
};

// ---- ratings
int sqaRatePlayer(LineupLevels lv, const AbilitySnapshot* s, int code, const u32 masks[3], int fitness);
void sqaCategoryMasks(int category, u32 out[3]);
int sqaRateForCode(LineupLevels lv, const AbilitySnapshot* s, int code, int fitness);
int sqaRateForCodeFull(LineupLevels lv, const AbilitySnapshot* s, int code);
int sqaRateDefault(const AbilitySnapshot* s, int code);
int sqaRateForCategory(LineupLevels lv, const AbilitySnapshot* s, int category, int fitness);
int sqaRateForCategoryFull(LineupLevels lv, const AbilitySnapshot* s, int category);
int sqaCountRatings(u32 mask);
int mchFitnessFactor(int fitPercent, int strain);
// The work's fitness for a slot: its factor, or 100 when fitness is not used.
int sqaWorkFitness(const LineupWork* w, int slot);

// ---- the engine
// Masks of the 11 positions for the formation in the work.
void sqaSetPositionMasks(const LineupWork* w, int markFlag, u32 masks[11][3]);
int sqaScarcity(const LineupWork* w, const u8* cand32, int pos, const u8* fixed11, int loose);
// Fills the empty positions in passes by scarcity; loose 0 takes only players
// with aptitude 4 or more for the position.
void sqaGreedyFill(LineupLevels lv, const LineupWork* w, LineupLists& lists, int loose);
// The strict and the loose fill, the lowest free slots for what is left, the
// exchange pass and the goalkeeper check.
void sqaFillPositions(LineupLevels lv, const LineupWork* w, LineupLists& lists);
int sqaNormaliseOrder(LineupWork* w);
void sqaChooseLineup(LineupWork* w, int side, const u8* reselect32, int keepBench, int markFlag);
void sqaLineupEngine(LineupWork* w, LineupLevels lv, const u8* reselect32, int side, int keepBench, int markFlag);
void sqaResetFirstRested();
u8 sqaFirstRested(int side);
