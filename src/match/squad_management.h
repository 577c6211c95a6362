// Match squad management: a side's line-up work from its match records, the
// replacements and bench, the mirror match, captain and set-piece takers,
// line-up data in and out of the side records, and the line codes of a
// formation.
#pragma once

#include "console/types.h"

struct AbilitySnapshot;
struct LineupWork;

struct TakerWork {
    u8 order[32];
    const AbilitySnapshot* abilities[32];
    u8 mayTake[32];      // in play, a real player, not waiting for treatment
    u8 takers[5];
    u8 codes[11];
    u8 mayCaptain[32];   // in play or waiting for treatment
    u8 captain;
};

void sqaSetupSideForMatch(int side);
// The automatic line-up: the engine chooses the side's eleven and bench
// afresh, then its takers and captain.
void sqaAutoLineup(int side);
void sqaFillWork(LineupWork* w, int side, const u8* order32);
void sqaBenchAndReplace(LineupWork* w);
// The bench wishes (starters per category) cut to the bench places: whole
// categories go in the drop order, then every wish of two or more shrinks.
void sqaFitBenchWishes(int wishes[14], int places);
void sqaMirrorMatchLineup();
void sqaChooseCaptain(int side);
// The captain's score (bits of the snapshot; position 0 adds 3).
int sqaCaptainScore(const AbilitySnapshot* s, int position);
// A taker's score for role 0-4; -1 when the role does not take him.
int sqaTakerScore(const AbilitySnapshot* s, int role, int code);
void sqaBuildTakerWork(TakerWork* w, int side);
void sqaChooseTakers(TakerWork* w);
void sqaStoreTakers(const TakerWork* w, int side);
void sqaRefreshSide(int side);

// Reads the running side into a 358-byte line-up data record.
void sqaReadFormationSlots(int side, u8* lineupData);
// Applies line-up data to the side (mode 0: roles and formations only; other
// modes also the slot order, with the match set-up unless 2 or 3 and the
// refresh unless 3).
void sqaApplyFormationData(int side, const u8* lineupData, int mode);
void sqaApplyFormationToActors(int side);
// Codes for formation positions 1-10 from the line groups and coordinates.
void sqaAssignLineCodes(u8 codes[11], const u8 coords[20]);
// The record form: 20 coordinate bytes followed by the 11 codes.
void sqaAssignLineCodesRecord(u8* record);
int sqaChooseCentreBackRole(const LineupWork* w, u8 roles[4], u8* out, int listFlag, int keep);
int sqaShiftValue(int v, int mode);
