// Formation advice: the rules that look at a side's squad and formation and
// propose up to 14 changes, their effects on a copy of the side's data, and
// the page of the formation screen that offers them.
//
// The formation screen owns the work record and its option list, widgets and
// window (their bytes are its own); these rules read and write the side data
// and the working copy.
#pragma once

#include "console/types.h"

#include <cstddef>

inline constexpr u32 kFmaOptions = 14;
inline constexpr u32 kFmaFormationSize = 82;
inline constexpr u32 kFmaLayoutSize = 53;
inline constexpr u32 kFmaCopySize = 398;   // the formation index up to the end of the three formations
inline constexpr int kFmaPageDone = 40;

// Offsets in a slot layout (the 53 bytes after a formation's first byte).
inline constexpr u32 kLayCoords = 0, kLayCodes = 20, kLayInstr = 31, kLaySupport = 42;
inline constexpr u32 kLayShapeA = 76, kLayShapeB = 78;   // in the formation, past the layout

struct FmaMember {
    u8 status;        // 0 for a member that may be a forward candidate
    u8 fwdA, fwdB;    // both non-zero for a candidate; fwdA also marks him present
    u8 cond, strain;  // condition inputs
    u8 spare;
    u16 playerId;
    u32 abilities;    // console address of his 72-byte ability block, 0 none
};
static_assert(sizeof(FmaMember) == 12);

struct FmaSideData {
    u8 squadCount;
    u8 spare1[3];
    FmaMember members[32];
    u8 adviceFlag;          // non-zero asks the engine's squad advice in a proposal
    u8 sideKind;            // for the list's messages
    // the working copy starts here
    u8 formationIndex;      // 0-2
    u8 takerCount;
    u8 takerPairs[7][2];
    u8 order[32];           // squad member per slot
    u8 option13;
    u8 settings[103];       // the screen's tactics settings, carried along
    u8 formations[3][kFmaFormationSize];
    u8 ownLayout[kFmaLayoutSize];
    u8 spare2[3];
};
static_assert(offsetof(FmaSideData, formationIndex) == 390);
static_assert(offsetof(FmaSideData, formations) + 3 * kFmaFormationSize - offsetof(FmaSideData, formationIndex) ==
              kFmaCopySize);

// The screen's work record of a side.
struct FmaWork {
    u8 side;
    u8 pageState;
    u8 pad;
    u8 spare;
    FmaSideData data;
    alignas(4) u8 list[128];      // the option list (the screen's)
    u8 copy[kFmaCopySize];  // working copy
    alignas(4) u8 window[16];     // confirmation window (the screen's)
    alignas(4) u8 widget[16];     // list widget (the screen's)
    Ptr32<FmaWork> other;   // the other side's work, null when the screen shows one side
};
static_assert(sizeof(FmaWork) < 2398);   // below the line-up data of the screen's side record

// One player's ratings.
struct FmaRating {
    s32 first, second, third;   // side values 0, 3 and 5
    s32 total;                  // at his registered category, condition 100
    u8 category;
    u8 side2, side1;            // he suits that side
    u8 side2Copy, side1Copy;    // the same, only with the aptitude of category 8 or 10
    u8 flags;                   // kFmaRated when the screen returned him
    u8 spare[2];
};
static_assert(sizeof(FmaRating) == 24);
inline constexpr u8 kFmaRated = 0x80;

inline u8* fmaFormation(FmaSideData* d, int index) { return d->formations[index >= 0 && index < 3 ? index : 0]; }
inline u8* fmaLayout(FmaSideData* d, int index) { return fmaFormation(d, index) + 1; }
inline u8* fmaCurrentLayout(FmaSideData* d) { return fmaLayout(d, d->formationIndex); }

// ---- rules
void fmaRate(FmaSideData* d, int count, FmaRating* out, u8* counted);
int fmaCmpTotal(const void* a, const void* b);
int fmaCmpThird(const void* a, const void* b);
int fmaCmpSecond(const void* a, const void* b);
int fmaCmpFirst(const void* a, const void* b);
void fmaProposeSquad(FmaWork* w, u8* options);
void fmaProposeMatch(FmaWork* w, u8* options);
void fmaApply(FmaWork* w, const u8* options, u32* messages);
void fmaApplyMatch(FmaWork* w, const u8* options, u32* messages);
void fmaApplySquad(FmaWork* w, const u8* options, u32* messages);
void fmaOtherOptions(FmaWork* w, FmaSideData* d, const u8* options, u32* messages);

// ---- option effects
void fmaDepthForward(FmaSideData* d, int formation);
void fmaDepthRoles(FmaSideData* d, int formation);
void fmaAttackRuns(FmaSideData* d);
void fmaCentreForwards(FmaSideData* d, const u8* levels15, int unused);
void fmaLineSwitch(u8* layout, int on);
void fmaClampDepth(u8* depth);   // the first depth byte of a slot layout

// ---- the page
int fmaPageStep(FmaWork* w, int kind);    // kind 0 open, 1 step, 2 close; 40 when decided
int fmaPageStepB(FmaWork* w, int kind);
void fmaOfferedOptions(FmaWork* w);
void fmaShowMode(FmaWork* w);
void fmaPropose(FmaWork* w, u8* options);   // the choice between the two proposals
int fmaAlwaysOne();
int fmaAlwaysOneB();
int fmaNever();
