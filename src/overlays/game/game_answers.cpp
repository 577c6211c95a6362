#include "overlays/game/game_answers.h"

#include "match/match_actors.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"

s32 gmoBodyQueryC(const MatchActor*, s32, s32) { return 0; }
s32 gmoBodyQueryD(const MatchActor*, s32, s32) { return 0; }
s32 gmoBodyQueryE(const MatchActor*) { return 0; }
s32 gmoBodyMeasureB(const MatchActor*) { return 0; }

u8 gmoMatchMinute() { return gmoEngine("gmoMatchMinute") ? u8(gmoMatchTimeCode() & 127) : 0; }

s16 gmoPlayerValueA(u32, u32) { return 0; }
s8 gmoEventByteA() { return -1; }
s8 gmoEventByteB() { return -1; }
u8 gmoEventByteC() { return 0; }
u8 gmoEventByteD() { return 0; }
u8 gmoEventActorB() { return 0; }

int gmoSideControlAnswer(u32) { return 0; }

s32 gmoSideEventTotal(u32 side) {
    GmoEngine* e = gmoEngine("gmoSideEventTotal");
    return e && side < 2 ? s32(e->shots[side]) : 0;
}

int gmoSideTestA(u32) { return 0; }
u8 gmoByteA() { return 0; }
u8 gmoByteB(u32*, s32, s32) { return 255; }
u8 gmoByteC(s32, s32) { return 0; }
s8 gmoByteD() { return 0; }
u8 gmoTestA(s32) { return 0; }
u8 gmoTestB(s32) { return 0; }
s32 gmoMatchValueF() { return 0; }
s32 gmoForwardA(s32, s32) { return 0; }
s32 gmoForwardF(s32, s32) { return 0; }

namespace {
GmoMatchStateRecord gState;
u8 gKind[2];
}  // namespace

GmoMatchStateRecord* gmoMatchState() { return &gState; }
u8* gmoCommentaryKind() { return gKind; }
