// Block A's presentation lookups: the month of the season, a team's colour,
// the names, leagues and pictures of the career's events, the transition
// pictures, and the overlay settings byte.
#pragma once

#include "console/types.h"

inline constexpr u32 kCareerEvents = 26;

u8 mdaCurrentMonth();                          // 1-12; 0 online
void mdaTeamColour(u32 teamId, u8 out[4]);     // red, green, blue, alpha
u16 mdaTeamColour555(u32 teamId);              // the colour table's entry
u8 mdaEventLeagueId(u32 event, u32 league);    // 0 when the event has none
const char* mdaEventName(u32 event);
u8 mdaEventPicture(u32 event, u32 league);
u8 mdaEventLeagueEdited(u32 event, u32 league);
u32 mdaTransitionPicture();
s32 mdaTransitionPictureB();
void mdaSetOverlayByte72(u8 v);
