// Settings change tracking (the user data and game option records against
// their saved copies), the autosave rule and the save-data job that drives
// the save-data screens.
#pragma once

#include "console/types.h"

// Request kinds the job and the screens know.
inline constexpr u32 kSctKindAutosave = 51;
inline constexpr u32 kSctKindFinished = 88;
inline constexpr u32 kSctKindLeagueTeam = 39;   // the career league team from the card

int sctSaveCheckStep();   // save-data check at boot; 1 when done
int sctSettingsStep();    // 1 when the settings are ready

int sctCompareSettings();
int sctNeedsSave();       // 1 when settings changed and an automatic save applies
void sctSetDirty(u32 mask);
void sctSetDirty2(u32 mask);
u32 sctGetDirty();
u32 sctGetDirty2();
void sctClearDirty();

int sctRequestSaveDialog(u32 kind, u8 value);
int sctStepSaveDialog();
int sctJobStep();
int sctAutosaveStep();
int sctRunSaveDialog();
u32 sctGetRequestKind();
void sctSetRequestKind(u32 kind);   // the save-data screens clear it when their dialog ends
u8 sctGetRequestValue();
u32 sctGetJobWord();
void sctSetJobWord(u32 w);
u32 sctGetJobStep();
int sctIsOnlineKind();
void sctDialogHook();
void sctClearRecord8(u8* p);

void sctSetSaveDialogResult(u32 r);
u32 sctGetSaveDialogResult();
void sctSetJobFlag(u32 v);
u32 sctGetJobFlag();
void sctSetSuppress(u8 v);
u8 sctGetSuppress();
// The save-data screens' game-mode-10 byte; the flag is 1 in game mode 10 when it is 1.
void sctSetMode10Byte(u8 v);
int sctMode10Flag();
void sctSetSaveTargets(s16 a, s16 b);
s16 sctGetSaveTarget(u32 i);
void sctSetFieldF(u32 v);
u32 sctGetFieldF();
int sctIdle();

// The plain values the save-data and set-up screens exchange.
void sctSetFieldA(u32 flag, u32 value);   // the flag byte is (flag != 0)
u8 sctGetFieldAFlag();
u32 sctGetFieldAValue();
void sctSetFieldB(u8 v);
u8 sctGetFieldB();
void sctSetFieldC(u32 first, u32 second);
void sctSetFieldD(u8 v);
void sctSetFieldG(u32 v);
void sctSetFieldH(u8 v);
// Byte H as the set-up screens raise it before asking for their own save
// dialog; the save-data screens read it as the dialog opens.
void sctSetDialogFlag(int on);
int sctGetDialogFlag();
void sctSetFieldI(u32 v);                 // bit 0 kept
u32 sctGetFieldI();
// The byte table [i][j][k]: rows of 44 bytes, 4 bytes per j; outside it nothing.
void sctSetTableByte(u32 k, u32 i, u32 j, u8 value);
u8 sctGetTableByte(u32 k, u32 i, u32 j);
// The slot word (36 at load): stored only while neither flag of the
// save-data screens is set, read as 36 while either is.
void sctSetSlotWord(u32 v);
u32 sctGetSlotWord();
void sctResetSlotWord();

// Tests and a fresh start: every tracker value back to its load state.
void sctReset();
