// The main menu's wireless match: the ad hoc entry and set-up run in the
// menu's place until they end on the menu or in the match.
#pragma once

#include "console/types.h"

void mstAdhocMenuBegin();
int mstAdhocMenuStep();   // 1 while the ad hoc set-up holds the menu
// The party: game mode 16, whose session (flow mode 16) runs the same set-up
// for its match.
void mstAdhocPartyBegin();
// The set-up has ended towards the match: the match is prepared for the game
// mode given, and the match set-up road (flow mode 5) takes it.
void mstAdhocStartMatch(u8 gameMode);
// The preparation alone, for a session that loads and plays the match itself.
void mstAdhocMatchSetUp(u8 gameMode);
