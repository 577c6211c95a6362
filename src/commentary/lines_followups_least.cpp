// Least forms of the break lines, the foul follow-ups, the finishing
// follow-ups and the pair line until they are built: no break task is picked,
// the follow-up lines say nothing and the follow-up watches are not started.
#include "commentary/lines_followups.h"

namespace {

u8 gFollowFlag = 0;
u8 gLateBits = 0;

int endNow(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

}  // namespace

int cmtPickBreakTask(s32*, u32*, CmtTaskFn*) { return 0; }
u8* cmtFoulFollowFlag() { return &gFollowFlag; }
u8* cmtFoulLateBits() { return &gLateBits; }

int cmtFoulLateTask(CommentaryTask* t) {
    gLateBits = 0;
    return endNow(t);
}

int cmtFoulFollowLine(FoulRecord*) { return 0; }
int cmtFoulPhase3Mark(CommentaryTask* t) { return endNow(t); }
int cmtSetPieceMark(CommentaryTask* t) { return endNow(t); }
