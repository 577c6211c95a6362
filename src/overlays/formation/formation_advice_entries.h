// The formation screen's side of its advice page: the option list, the list
// widget, the preview, the confirmation window and the side data the advice
// rules read. Each entry answers only while the formation screen holds its area.
#pragma once

#include "console/types.h"

struct FmaSideData;
struct FmaWork;

// ---- what the advice rules call
u8* fmoOptValues(u8* list);               // the list's 14 option bytes
const u8* fmoOptApplied(u8* list);        // the side's options in effect
int fmoOptOffered(u8* list, int option);
int fmoAdviceLocked();                    // non-zero: no engine advice
int fmoSquadPlayer(FmaSideData* d, int member, int kind, u8* out72);   // his ability block
void fmoShape(FmaSideData* d, int a, int b, int c);
void fmoRearrange(FmaSideData* d, const u8* levels15, int side, int option8, int a, int b, int option5);
int fmoExchange(FmaSideData* d, FmaSideData* other);
void fmoExchangeUndo(FmaSideData* d);
void fmoRefresh(FmaSideData* d, int value);
void fmoAfterAdvice(FmaSideData* d);
void fmoShowSide(FmaWork* w, FmaSideData* d);

// ---- what the page calls
void fmoOptSet(u8* list, const u8* options);    // null clears them
void fmoFlagClear(u8* list, int option, int value);
void fmoOptSetMode(u8* list, int side, int mode);
int fmoOptStep(u8* list, int pad);              // 0 nothing, 1 cancel, 2 apply, 4 row again, 6 mode changed
int fmoOptStepB(u8* list, int pad, int first);  // 1 leave, 2 apply, 3 nothing, 6 proposal
int fmoOptMode(u8* list);                       // 0 list shown, 1 or 2 preview
void fmoOptModeStep(u8* list, int pad);
void fmoOptMessages(u8* list, int sideKind, const u32* messages);
void fmoOptPreview(u8* list, FmaSideData* d, FmaSideData* other, const u8* copy);
void fmoOptFrame(u8* list, FmaSideData* d, FmaSideData* other, const u8* copy, int row);
void fmoOptReset(u8* list);
void fmoOptGive(u8* list, int formationByte, int option13);
void fmoOptHide(u8* list);
void fmoPreviewShow(u8* list, int shown, int scene);
void fmoListSetUp(u8* widget, int rows);
int fmoListBusy(u8* widget);
int fmoListStep(u8* widget, int pad);           // 3 when the cursor moved
void fmoListShow(u8* widget, u32 message);      // 0 hides it
void fmoListRelease(FmaWork* w);
int fmoCursorKind(u8* widget);
void fmoItemSetValue(u8* list, int row);
int fmoExchangeCheck();
int fmoExchangeOffered();
int fmoFlowKind();
void fmoSideChanged(FmaWork* w);
void fmoWinOpen(u8* window, int kind, int three, int side, u32 text);
void fmoWinSetTime(u8* window, int frames);
int fmoWinStep(u8* window, int pad);            // 1 cancelled, 2 decided
int fmoWinChoice();                             // 0 the first (confirming) choice
void fmoItemRefresh(u8* window);                // closes the window
void fmoSlotApply(u8* widget, int a, int b, int c);

// ---- the screen's own use of the page
// The side data of a side from the match's side records, and back.
void fmoAdviceFillSide(FmaWork* w, int side);
void fmoAdviceStoreSide(FmaWork* w, int side);
// On a console that follows its host: the side data as the screen left it
// goes to the host as an ask; 1 when it went.
int fmoAdviceAskHost(FmaWork* w, int side);
// Settings of the stand-in's answers (the screen's flow kind, the lock, the exchange).
void fmoAdviceConfigure(int flowKind, int locked, int exchangeCheck, int exchangeOffered);
// One frame of the screen's session: TRIANGLE (or L1, for the page where the
// user sets the options) opens the advice page for side 0, and the page runs
// until it decides. 1 while it runs.
int fmoAdviceSessionStep();
