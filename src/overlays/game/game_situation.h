// The match engine's side of a situation request: its per-side operation,
// the restart it prepares, starts and finishes, its actor reset and taker,
// and hooks around the rebuild. Neutral answers until the engine's own
// situation work lands: every actor present, the block's first actor takes.
#pragma once

#include "console/types.h"

void gmoSideApply(u32 side, s32 value);
void gmoSituationBegin();
void gmoActorReset(u32 actor, s32 value);
void gmoRestartPrepare(s32 code);
int gmoActorPresent(u32 actor);
u8 gmoRestartTaker(u32 actor);
void gmoSituationHookA(s32 value);
void gmoSituationHookB();
void gmoSituationHookC();
void gmoSituationHookD();
void gmoSituationHookE();
void gmoRestartStart(s32 code);
void gmoResultCommit();
void gmoRestartFinish(s32 code);
// The engine takes the match users again after a side select in play.
void gmoRefresh();
