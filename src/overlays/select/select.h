// Set-up menus (overlay 41, area 10): the main menu's teams 202-241 in game
// mode 2, and the menu's pending step.
#pragma once

#include "console/types.h"

inline constexpr s32 kSloOverlay = 41;
inline constexpr s32 kSloArea = 10;

void* sloPlayerRecord(u32 playerId);      // 124-byte record, null none
u32 sloSquadPlayerId(u32 team, u32 slot); // 0 none
int sloStepDone();                        // non-zero when the pending step has completed
// The title of the menus' header (a message id), which the network set-up
// shows again as its dialogs hand the screen back to the menus; 0 outside
// the overlay.
u32 sloHeaderTitle();

// The menu's frame in flow mode 4: up and down move between its entries, cross
// chooses; "install data" runs the data install until it has ended.
enum SloEntry : u32 { SLO_ENTRY_PLAY = 0, SLO_ENTRY_INSTALL = 1, SLO_ENTRY_HELP = 2, SLO_ENTRY_CLUBS = 3, SLO_ENTRY_CAREER = 4,
                     SLO_ENTRY_LEAGUE = 5, SLO_ENTRY_OPTIONS = 6, SLO_ENTRY_SCREEN_POS = 7, SLO_ENTRY_EDIT = 8,
                     SLO_ENTRY_TRAINING = 9, SLO_ENTRY_WIRELESS = 10, SLO_ENTRY_PARTY = 11, SLO_ENTRY_ONLINE = 12,
                     SLO_ENTRIES = 13 };
void sloMenuFrame();
u32 sloCursor();            // the entry chosen by the cursor
int sloInstalling();        // 1 while the install runs

// The install steps the set-up menu runs and the setting it reports.
struct SloInstallCalls {
    int (*step)();      // 1 when the install has ended
    int (*setting)();
};
void sloSetInstallCalls(const SloInstallCalls& calls);

// The main menu's side of the menu mode: the screen to open, the opened word,
// the menu step (2: a match is to start, 11: the mode restarts), the menu
// data's resource list and its unload.
void sloOpenScreen(int screen);
// The preparation and begin entries of the menu set-up.
void sloMenuPrepare();
void sloMenuBegin();
int sloOpenedScreen();        // -1 none
void sloSetOpened(int word);
int sloOpened();
int sloMenuStep();
void sloMenuStepSet(int answer);   // the next menu step's answer
void sloResourceReset();
void sloResourceRequest(u32 kind, u32 id);
// A request whose file is kept in the heaps given ({load, texture, keep}),
// the current heap standing in for one that does not exist.
void sloResourceRequestIn(u32 kind, u32 id, const s32* heaps);
int sloResourceCount();
int sloResourceStepDone();    // the list's step: 2 once the first requests are in
void sloUnloadStart();
int sloUnloadDone();
void sloUnloadFinish(int full);
// Gives back one file of the list (kind and id as requested).
void sloReleaseFile(u32 kind, u32 id);
// Takes one file out of the list unreleased: 1 and its entry in *out when the
// list held it; the caller owns it from then on.
struct MnResEntry;
int sloTakeFile(u32 kind, u32 id, MnResEntry* out);
