// The main menu's wireless match: the ad hoc entry and set-up run in the
// menu's place until they end on the menu or in the match.
#pragma once

void mstAdhocMenuBegin();
int mstAdhocMenuStep();   // 1 while the ad hoc set-up holds the menu
