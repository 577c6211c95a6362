// The commentary context: sample tables of the sound language, say
// parameters, and the resolvers that turn an item's references into samples;
// the name-call table of the language.
#pragma once

#include "console/types.h"

struct ConditionBitset;
struct PhraseItem;
struct CommentaryMatchInfo;

struct CommentaryContext {
    s32 language;
    s32 row;
    s32 phraseSet;
    s32 numberBase[3];
    s32 teamName[2][9];
    s32 refereeName;
    s32 scoreBase[5];   // slots 1..4 used
    s32 countBase[6];   // slots 1..5 used
    s32 familyA[9], familyARange[9];   // slots 1..8
    s32 familyB[8], familyBRange[8];   // slots 1..7
    s32 familyC[3], familyCRange[3];   // slots 1..2
    s32 spotlightSample[5], spotlightRange[5];
    s32 featuredPlayerSample[32][28];
    s32 featuredSide;
    u8 sayActor;
    u8 lastFeature;
    u8 sayTeam, saySlot;
    s32 subjectSide, subjectSideB;
    s32 otherSideFlag;
    s32 countValue;
    s32 featuredSlot;
    s32 sideFlag;
    s32 countA, countB, countC;
    u8 sayActorB;
    u8 eventFlagA;
    s32 stageActor[3];
    u8 overrideSelect;
    s32 overrideNameA, overrideNameB;
    u16 stageWordA, stageWordB;
    s32 stageMode;
};

CommentaryContext* cmtGetContext();
int cmtBuildContext(const CommentaryMatchInfo* info);
void cmtContextRow(u32 language, s32* row, s32* phraseSet);
// Word i (0..5) of a row of the number-base table: the three bases, then
// three zeros; -1 past the table.
s32 cmtNumberBaseOf(u32 row, u32 i);

int cmtResolveVariable(s32* out, u32 side, u32 kind, u32 x, u32 y, const ConditionBitset* set);
int cmtResolveMain(s32* out, s32 v1, s32 v2, const PhraseItem* item, ConditionBitset* set);
int cmtNameLookup(s32* out, u32 side, u32 who, u32 what, const ConditionBitset* set);
int cmtFindSubject(u8* team, u8* slot, u32 what, const ConditionBitset* set);
int cmtPickSide(u8* out, u32 selector);
int cmtScoreSample(s32* out, u32 which, u32 order);
int cmtCountSample(s32* out, u32 which, u32 arg);
int cmtPickTeamNameSide(const CommentaryContext* ctx, s32* out, u32 selector);
int cmtSpotlightSample(s32* out, u32 which);
int cmtFeaturedSample(s32* out, u32 side, u32 index, u32 selector);

// Name-call table.
inline constexpr u32 kNameCallIndexCount = 6418;
inline constexpr u32 kNameCallRecordsJ = 5721;
inline constexpr u32 kNameCallRecords = 2426;
void cmtNameCallReset();
u32 cmtNameCallFileId();   // 0: the language has none
u32 cmtNameCallFileIdOf(u32 language);
int cmtNameCallLoad();
int cmtNameCallOpen();
int cmtNameCallLoaded();
s32 cmtNameCallSample(u32 index, u32 who);
u32 cmtNameCallFind(s32 sample);
int cmtNameCallClose();
// Checks a name-call block of `size` bytes before relocation; 1 when its
// table, index array and records lie inside it.
int cmtNameCallBlockValid(const u8* block, u32 size);
// Relocates a checked block in place and fills the match players; returns
// the number of players given at least one sample (-1 for a bad block).
int cmtNameCallFill(u8* block, u32 size);
// The four samples of a name-call index in a block as stored (not relocated);
// -1 for none. 1 when any sample is there.
int cmtNameCallRecord(const u8* block, u32 size, u32 language, u32 index, s32 out[4]);
// Players whose samples the last fill set (non -1 in any of the four).
int cmtNameCallFilledCount();
