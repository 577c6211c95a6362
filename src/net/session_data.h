// The record of a session of several consoles: pairings, the ladder of 21
// main and 4 extra stages, the history of cleared stages, the member table
// and the extra stages' drawn clubs. A byte array at fixed offsets.
#pragma once

#include "console/types.h"

inline constexpr u32 kSessDataSize = 19484;
inline constexpr int kSessMainStages = 21, kSessExtraStages = 4, kSessStages = 25;
inline constexpr u32 kSessStageDescSize = 44, kSessExtraBankSize = 176;
inline constexpr u32 kSessHistoryEntry = 188, kSessHistoryMax = 20;
inline constexpr int kSessClubFirst = 67, kSessClubLast = 201;

enum : u32 {
    kSdOwnId = 16, kSdBonusCount = 17, kSdFlagWord = 16 + 8192, kSdFlagA = 8253, kSdFlagB = 8254, kSdCopy20 = 8232,
    kSdExtraBlock = 8260, kSdByte8262 = 8262, kSdState = 8292, kSdOpponent = 8294, kSdSix = 8295,
    kSdWorkPairing = 12964, kSdPairings = 13132, kSdMembers = 14128, kSdMainStage = 14830, kSdExtraStage = 14831,
    kSdExtraRunning = 14832, kSdLastScore = 14834, kSdStageFlag = 14845, kSdLastStageFlag = 14848,
    kSdStates = 14868, kSdCleared = 14893, kSdCounts = 14920, kSdHistoryCount = 15020, kSdHistory = 15024,
    kSdMemberRecords = 18784, kSdCourse = 18896, kSdStageIndex = 18900, kSdMatchIndex = 18904, kSdScores = 18908,
    kSdWins = 18924, kSdClearedFlag = 18940, kSdHighlight = 18944, kSdStartWord = 18972, kSdKindSource = 18976,
    kSdFlow19Step = 19476, kSdLadderStep = 19480,
};
inline constexpr u32 kSdPairingSize = 140, kSdMemberRecordSize = 24, kSdHighlightSize = 15;

u8* sessDataPtr();
u8* sessFlagsPtr();
u8* sessPairingEntry();
u8 sessStateByte();
u8* sessExtraBlock();
int sessBonusFlag();
u32 sessBonusCount();
void sessSetFlagA(u32 bit);
void sessSetFlagB(u32 bit);
// The two flag bytes the match reads.
const u8* sessDataFlags();
void sessSetDataFlags(u8 first, u8 second);
u8 sessDataChangedA();   // the first of the two
u8 sessDataChangedB();
void sessSetDataChangedA(u8 value);
void sessSetDataChangedB(u8 value);
u8 sessDataOwnId();
void sessMemberName(u32 member, char* out, u32 size);
void sessDataReset();

void sessRecordPairing();

// Ladder.
const u8* sessStageDesc(s32 course, u32 n);   // null outside the banks
u8* sessExtraBank();                          // the 176-byte bank the host sends
int sessExtraBankLoad(const u8* bank, u32 size);
void sessSetLastScore(u32 g0, u32 g1, u32 e0, u32 e1);
void sessLadderRecordMatch();
s32 sessGetClearedFlag();
u8* sessCourseState();
void sessStageStatesAckAll();
void sessStageStatesAck();
void sessStageStatesRenew();
void sessClearSelection();
void sessHighlightRange(u32 from, u32 to);
void sessHighlightNew(int flag);
int sessIsBossStage(u32 n);
u8 sessLastStageCleared();
void sessSetLastStageFlag();
int sessStageKindSource();
void sessStageKindSourceSet();
void sessPickStageBall();
void sessDrawExtraTeams();
s32* sessClearCounts();
void sessHistoryReset();
s32 sessHistoryCount(const u8** first);
void sessHistoryAdd(u32 stage, const u8* members);
void sessStageCountOpen(u32 n);
u32 sessMemberCount(const u8** records);
s32 sessOwnMemberIndex();
void sessOwnMemberFirst();
u8 sessGetStageFlag();
void sessSetStageFlag(u8 value);
u32 sessCurrentStageTeamCount();
u32 sessCurrentStageOpponent();
int sessLadderStep(const s32* values);

// Flow modes 16 and 19.
void sessFlowMode16();
void sessFlowMode19();
void sessSetExitContinue();
void sessSetExitMenu();
void sessSetExit(s32 code);
s32 sessGetExit();
void sessSetStartWord(s32 value);
s32 sessGetStartWord();
void sessSetFlow19Off(s32 value);
u8 sessFlow16Step();

// The data-install sequence after an install, and what it calls.
struct InstAfterHooks {
    void (*prepare)();
    void (*start)(s32 value);
    s32 (*result)();
    int (*finishStep)(s32 arg);
    void (*close)();
    void (*release)();
    void (*tick)();
};
void instSetAfterHooks(const InstAfterHooks& hooks);
int instAfterInstallStep(s32 value);
u8& instAfterStepRef();   // the sequence's step byte
