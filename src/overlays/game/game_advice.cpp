#include "overlays/game/game_advice.h"

#include "console/log.h"
#include "football/formations.h"
#include "football/position_ratings.h"
#include "overlays/common/standin.h"
#include "overlays/game/game.h"

namespace {

bool resident(const char* entry) {
    const StandIn* s = stiForOverlay(kGmoOverlay);
    return s && stiLive(kGmoArea, s->fns, entry) != nullptr;
}

int attackers(const TacticalRecord* d) {
    int n = 0;
    for (int s = 1; s <= 10; ++s) n += pabPositionLine(d->curBody[kBodyCodes + s]) == 3;
    return n;
}

}  // namespace

// A line of one forward is asked to push up, one of three or more to drop.
int gmoFormationAdvice(TacticalRecord* desc, const u8*) {
    if (!desc || !resident("gmoFormationAdvice")) return 0;
    const int n = attackers(desc);
    return n <= 1 ? 1 : n >= 3 ? 2 : 0;
}

// The engine keeps the side's layout; it answers for the switches it was given.
int gmoSquadAdvice(TacticalRecord* desc, const u8*, int a, int b, int c, s32* found) {
    if (found) *found = 0;
    if (!desc || !resident("gmoSquadAdvice")) return 0;
    if (found) *found = c != 0;
    return a || b || c;
}

void gmoSquadAdviceCommit(TacticalRecord* desc) {
    if (!desc || !resident("gmoSquadAdviceCommit")) return;
    logf("game: squad advice taken for side %u", unsigned(desc->side));
}
