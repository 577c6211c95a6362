// A party's match in the session's records: the members go into the session
// data's member table when the match begins; when it ends the result is
// counted into the own profile and recorded on the ladder, and the points
// display shows every member's row.
#pragma once

#include "console/types.h"

// Each side of the party's match plays the club its first member picked
// (menu screen 6's roads); a side whose members picked none keeps its club.
void partySideClubs();
// Copies the group's members (names and MACs, at most eight) into the member
// table; a member already there by MAC keeps its points.
void partyMembersNote();
// Builds the match result for this console's side, counts it into the
// profile and records it on the ladder. Needs the match engine's result.
// 0 when there was no result to record.
int partyRecordMatch();
// Records a party match's score (side 0 first) on the ladder and moves it
// on: a win to the stage's next match, the stage's last win to the next
// stage. 0 not won, 1 won, 2 the stage cleared.
int partyLadderRecord(u32 goals0, u32 goals1, u32 extra0, u32 extra1);
// The rows of the points display after a party's match: every member.
void partyPointsRows();
