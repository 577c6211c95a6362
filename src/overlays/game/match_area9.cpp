#include "overlays/game/match_area9.h"

#include "overlays/game/game_stats.h"

// Every player of the line-up is rated; the league modes have no own player.
int a9oRatingApplies(u32 side, u32 slot) { return side < 2 && slot < 18 ? 1 : 0; }
int a9oOwnPlayer(u32, u32, u32) { return 0; }
f32 gmoPlayerScore(u32 side, u32 slot) { return f32(gmoPlayerRating(side, slot)) / 10.0f; }
void gmoOwnPlayerMark(u32, u32) {}
// Ends change at half time.
u32 gmoSideDirection(u32 minute) { return minute >= 45 && minute < 90 ? 1 : minute >= 105 ? 1 : 0; }
