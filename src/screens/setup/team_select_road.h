// The menu's match through the set-up screens: the team select for the home
// team, then for the away team, then the side select, then the match
// preparation. Switched on by the front end (`--team-select`); off, the
// menu's match starts with the sample clubs as before.
#pragma once

void mstSelectRoadSetOn(int on);
int mstSelectRoadOn();
// The menu's match was chosen (full: through the pre-match screen, exit
// request 13; else the quick road): 1 when the road takes it over.
int mstSelectRoadBegin(int full);
// Once a frame in the main menu: 1 while the road holds the frame.
int mstSelectRoadFrame();
int mstSelectRoadStep();   // 0 menu, 1-2 team select home/away, 3 side select, 4 done
// The match users after the match's reset: the side select's records when
// the road chose them, the stand-in choice otherwise.
void mstMatchUsersAfterReset();
