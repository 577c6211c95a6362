// The match loading of flow mode 5: what the match needs loads behind the
// pre-match formation screen, the user may back out there, then the
// Now-Loading screen covers the rest of the load and the match, the entrance
// or (backed out) the main menu follows.
#pragma once

#include "console/types.h"

struct MstLoadState {
    u8 loadStepNo;          // 0-8 of mstLoadStep
    u8 resStepNo;           // 0-9 of mstLoadMatchResStep
    u8 quietFrames;         // frames without a file load before a background step
    u8 teamImageStepNo;     // 0-5
    u8 formationStepNo;     // 0-2 of mstPreMatchFormationStep
    u8 reloadTeams;         // the match takes the team-reload path
    u8 reloadStepNo;        // 0-2
    u8 stadiumStepNo;       // 0-5
    u8 keptMatch;           // the previous match's resources were kept
    u8 skipEntrance;        // the menu suppresses the entrance
    u8 returnPending;       // handed to the main menu after a back-out
    u8 formationScreenStepNo;   // 0-6
    u8 checkByte;           // the formation check found a change
    u8 changeMarked;
    u8 humanUser;
    u8 appearanceRunning;
    u8 saveStepNo;
    u8 nowLoadingOpened;    // step 4 opened the screen
    u16 waitFrames;         // frames the Now-Loading screen has been kept
    s16 appearancePlayer;   // 1-22
    s16 appearancePass;
    u16 savedPair[2];       // the team pair of the previous match
    u16 returnPair[2];      // the pair handed back on a back-out
    u8 returnKit[2];
    u8 fullRoad;            // the menu's start step prepared the match: mode 5 loads it in full
    u8 setUpNowStepNo;      // 0 waits for the files, 1 runs the two-pass build
    s8 snapSide[8];         // the side select users' sides and flags at the snapshot
    s8 snapFlag[8];
};
MstLoadState* mstLoadState();
void mstLoadStateResetForTest();

// Flow mode 5 on the road from the set-up screens: the set-up scene toolkit,
// then the loading sequence; hands over itself to mode 4, 9 or 10.
int mstPrepStepFull();

int mstLoadStep();          // 0 running, 1 match, 2 entrance, 3 main menu
void mstLoadStepReset();
int mstLoadMatchResStep(int background);   // 1 once a foreground run has completed
void mstLoadBegin();
int mstLoadTeamImagesStep();
int mstPreMatchFormationStep();   // 0 running, 1 confirmed, 255 backed out
int mstReloadTeamsStep();
int mstSaveIfNeededStep();
void mstReleaseMatchRes();
void mstStadiumLoadReset();
int mstStadiumLoadStep(int background);
int mstStadiumUnloadStep();
void mstAppearanceBegin();
int mstAppearanceStep();    // 1 after the last pass
// The immediate set-up of a screen that shows the players before the match
// load: tactics and formation records, what mstAppearanceBegin does, then
// the two-pass build. 1 once that build is over.
int mstAppearanceSetUpNow();
int mstAppearanceStepLite();   // 1 after pass 1
int mstEntranceWanted();
int mstIsOnlineMatch();     // 4 during a network session

void mstFormationCheckMark();
int mstFormationCheckPending();
void mstFormationSnapshot();
int mstFormationScreenStep();
int mstFormationScreenStepNo();
void mstFormationScreenReset();
void mstHumanUserSet();
void mstHumanUserClear();
int mstHumanUserGet();

inline constexpr u16 kMstNowLoadingMinFrames = 100;
inline constexpr u8 kMstQuietFrames = 3;

// The match mode's step word belongs to the program, which registers its reset.
void mstSetMatchStepReset(void (*reset)());
