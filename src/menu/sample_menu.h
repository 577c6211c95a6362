// The sample menu screen of the main menu mode: a list of rows in boxes, the
// chosen row highlighted, answering the pad through pad events.
#pragma once

#include "console/types.h"

inline constexpr int kMnSampleRows = 14;
enum : int { MN_SAMPLE_PLAY = 0, MN_SAMPLE_INSTALL = 1, MN_SAMPLE_HELP = 2, MN_SAMPLE_CLUBS = 3, MN_SAMPLE_CAREER = 4,
             MN_SAMPLE_LEAGUE = 5, MN_SAMPLE_OPTIONS = 6, MN_SAMPLE_SCREEN_POS = 7, MN_SAMPLE_EDIT = 8,
             MN_SAMPLE_TRAINING = 9, MN_SAMPLE_WIRELESS = 10, MN_SAMPLE_SETTINGS = 13 };

// Decided when the play question is answered with SQUARE: the match goes
// through the pre-match screen.
inline constexpr int kMnSamplePlayFull = 100;

struct MnBoxPart;
struct TextObj;
// A row's box and text, lit when chosen: the look and colours of the menu's rows.
void mnSampleMenuLightRow(MnBoxPart* box, TextObj* text, int on);

int mnSampleMenuPrepare();   // 1 once the menu parts texture is in (or missing for good)
void mnSampleMenuOpen(const char* const* rows, int count, int cursor);
void mnSampleMenuClose();
int mnSampleMenuIsOpen();
int mnSampleMenuCursor();
int mnSampleMenuTakeDecided();    // the row decided since the last call (play once confirmed), or -1
void mnSampleMenuFrame();         // the screen's own windows, once a frame
int mnSampleMenuBusy();           // 1 while a question or a popup of the screen is open
int mnSampleMenuTakeCancelled();  // 1 once per cancel press
void mnSampleMenuSetEnabled(int on);   // a disabled menu ignores the pad
// The loading screen's icon and spinner for a match chosen before the menu
// made them: requests the menu texture file and makes them (1 once the
// spinner is in); the drop releases what was made or loaded here.
int mnSampleMenuLoadingPictures();
void mnSampleMenuLoadingPicturesDrop();
// Leaving the menus for a mode of their own: the menu's textures and screen
// resources go (the menu prepares them again when it comes back).
void mnSampleMenuRelease();
// The menu's texture file alone, once nothing shows its pictures (the menu
// closed, the loading screen gone): a match needs the memory.
void mnSampleMenuDropTextures();
void mnSampleMenuForget();   // program start: nothing of an earlier run is open
