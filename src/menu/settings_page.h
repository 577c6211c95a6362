// The main menu's Settings page: the commentary in a pull-down list and the
// sound output in a value selector, both kept in the user's sound settings.
// UP and DOWN choose the row, CROSS opens the row's widget, TRIANGLE leaves
// and keeps the values. The page is modal: the menu's handlers stay locked
// while it is up.
#pragma once

#include "console/types.h"

struct MnPullDown;
struct MnSelector;

enum : int { MN_SETTINGS_COMMENTARY = 0, MN_SETTINGS_OUTPUT = 1 };

int mnSettingsPageOpen();    // 1 when the page starts (its texts load first), 0 when it is already up
int mnSettingsPageFrame();   // once a frame; 1 on the frame the page has closed
int mnSettingsPageIsOpen();
void mnSettingsPageClose();  // at once and without keeping: the menu goes under it
void mnSettingsPageForget();  // program start: nothing of an earlier run is up
int mnSettingsPageRow();
MnPullDown* mnSettingsPageList();      // null until the page is built
MnSelector* mnSettingsPageSelector();
