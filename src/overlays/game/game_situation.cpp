#include "overlays/game/game_situation.h"

#include "console/log.h"
#include "match/match_users.h"

void gmoSideApply(u32, s32) {}
void gmoSituationBegin() {}
void gmoActorReset(u32, s32) {}
void gmoRestartPrepare(s32) {}
int gmoActorPresent(u32 actor) { return actor >= 1 && actor <= 22 ? 1 : 0; }
u8 gmoRestartTaker(u32 actor) { return u8(actor); }
void gmoSituationHookA(s32) {}
void gmoSituationHookB() {}
void gmoSituationHookC() {}
void gmoSituationHookD() {}
void gmoSituationHookE() {}
void gmoRestartStart(s32) {}
void gmoResultCommit() {}
void gmoRestartFinish(s32) {}

// After the side select the users may have changed: each takes its side's
// actor again.
void gmoRefresh() {
    mchRefreshUserActors();
    logf("game: users refreshed after the side select");
}
