// The main menu mode's resident side: the exit router that carries out the
// select overlay's requests, the first screen after a return (the re-entry),
// the menu's shared data, and the music kept across a backed-out match.
#pragma once

#include "console/types.h"

struct MstMenuState {
    u8 modeStep;        // 0-9
    u8 screen;          // the screen the menus start at
    u16 exit;           // the exit request
    u16 level;          // menu depth handed to the select overlay
    u16 flagB;
    u8 flagC;           // 255 at entry, 1 for the return to screen 9
    u8 musicState;      // 0, 1: the menus leave the music alone; 3-5 after a re-entry
    u8 keepMusic;       // the next entry neither stops nor restarts the music
    u8 returnKind;      // 0, 3 or 12, written by the menus
    u8 returnArg;       // the menu step to restore
    u8 dataResident;
    u8 dataKeep;
    u8 dataLoadStep;
    u8 dataUnloadStep;
    u8 setUpStep;
    u8 hubStep;
    u8 menuState;       // handed to the select overlay with the screen
    u8 playedOnce;      // the menu playlist has started since start-up
    u8 pad;
    u32 sideWords[2];
};
MstMenuState* mstMenuState();
void mstMenuStateResetForTest();

// Exit requests the select overlay writes.
enum : u16 {
    MST_EXIT_SET_UP = 0, MST_EXIT_ENTER = 1, MST_EXIT_MENU = 2, MST_EXIT_COMPETITION = 5, MST_EXIT_CAREER = 6,
    MST_EXIT_EDIT = 7, MST_EXIT_START_HUB = 8, MST_EXIT_ONLINE = 9, MST_EXIT_ONLINE_B = 10, MST_EXIT_SESSION = 11,
    MST_EXIT_NET_SESSION = 12, MST_EXIT_START_MATCH = 13, MST_EXIT_ENDING = 14,
};
// Steps 0-6 of a menu visit: the overlays, heaps and music made ready; 1 once
// the select overlay may run. The network save request,
// the font set and the pending notices follow in the frames the overlay
// already answers in, so the menu answers on the frame it always has.
int mstMenuModeEntryStep();
void mstMenuModeRestart();
void mstMenuExitSet(u16 request);
u16 mstMenuExit();
int mstMenuExitStep();      // 1 when the mode is left or restarts
void mstMenuReentry();
int mstMenuStartHubStep();
// Exit request 0: screen 0, the overlay's preparation and begin entries,
// then request 1 (the menu data come with mstMenuDataIdleStep). Exit request 1: the menu entry (side select
// records, menu models, header, the re-entry), then request 2.
void mstMenuSetUpStep();
void mstMenuEnter();
int mstMenuDataLoadStep();
// Once a frame in the menu: the menu data load starts once the menu's own
// screen is up and the loader is idle, and runs to its end.
void mstMenuDataIdleStep(int screenUp);
// The menu data go back at once, loads or not: the roads that leave the menu
// without the router (the quick match road) take nothing of it into the match.
void mstMenuDataDrop();
int mstMenuHeaderLayoutKept();   // 1 while game mode 12's unload holds the header's layout
// The title picture's variant (0-3) the menus want; with the menu data in, a
// different one is changed to behind the next cover (mstTitleChangeRun, 1
// when done or when nothing is due).
void mstTitleVariantSet(int variant);
int mstTitleVariantShown();
int mstTitleChangeDue();
int mstTitleChangeRun();
int mstMenuDataUnloadStep();
int mstMenuDataFull();
void mstMenuReopen();
int mstKeepMusicGet();
void mstKeepMusicSet(int flag);
u8* mstReturnKindPtr();
void mstSideWordsClear();
void mstSideWordClear(int side);
void mstSlotFree(void** holder);
void mstSlotAlloc(void** holder, u32 count, u32 size);

// The branches of the router that the set-up flow carries out for its own
// modes (the league and the career wait for their overlays): 1 once left.
struct MstMenuBranches {
    int (*competition)();
    int (*career)();
};
void mstMenuSetBranches(const MstMenuBranches& b);
