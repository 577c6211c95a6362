/*
 * Speaks the commentary over the ending scene as a chain of tasks. cmtEndingStart creates one task
 * that waits for the scene, clears the row table in cmtEndingSetUp and then polls it in
 * cmtEndingRun; a row whose condition holds gets its own task, whose handler picks condition bits,
 * calls cmtSay and ends. The tasks share gRows, whose used flags stop a row from firing twice in
 * one ending. Firing the closing row, or a request from the ending itself, starts cmtEndingDone,
 * which reports back once the speech has run out.
 */
#include "commentary/ending_lines.h"

#include "commentary/context.h"
#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/match_info.h"
#include "commentary/presentation.h"
#include "commentary/scheduler.h"
#include "competition/career_clubs.h"
#include "console/log.h"
#include "overlays/ending/ending_lines.h"
#include "overlays/ending/ending_queries.h"
#include "players/special_match.h"
#include "runtime/game_work.h"
#include "screens/setup/ending.h"
#include "screens/setup/ending_queries.h"

namespace {

const u32 kTag = 0x454E4447;
EndingLineState S;

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

const CommentaryMatchInfo* infoOf(const CommentaryTask* t) { return static_cast<const CommentaryMatchInfo*>(t->data[1]); }
s32 competitionOf(const CommentaryTask* t) { return infoOf(t) ? infoOf(t)->competition : -1; }

// The overlay's answers count as signed bytes.
s32 b8(int v) { return s8(v); }

int finish(CommentaryTask* t) {
    cmtTaskEnd(t);
    return 1;
}

// No bit is turned on in the set, so a phrase node passes its condition test only when that
// condition is kBitAlways.
int sayPlain(CommentaryTask* t, u32 event) {
    CmtSet<1> none;
    cmtSay(event, &none.set, 1);
    return finish(t);
}

int condA(CommentaryTask*) { return b8(ndoLineCondA()) == 1; }
int condH(CommentaryTask*) { return b8(ndoLineCondH()) == 1; }
int condCrowdA(CommentaryTask*) { return b8(ndoLineCondB()) == 1 && b8(ndoQueryCrowdA()) == 1; }
int condVoice(CommentaryTask*) { return b8(ndoQueryVoice()) == 1; }
int condCrowdB(CommentaryTask*) { return b8(ndoQueryCrowdB()) == 1; }
// Held back while condition G answers 1, so the rows for 111 and 112 do not both fire on the same
// overlay state.
int condCrowdC(CommentaryTask*) { return b8(ndoLineCondG()) != 1 && b8(ndoQueryCrowdC()) == 1; }
int condG(CommentaryTask*) { return b8(ndoLineCondG()) == 1; }
int condF(CommentaryTask*) { return b8(ndoLineCondF()) == 1; }
int condE(CommentaryTask* t) { return career() && competitionOf(t) == 0 ? 0 : b8(ndoLineCondE()) == 1; }
int never(CommentaryTask*) { return 0; }
int condCH(CommentaryTask*) { return b8(ndoLineCondC()) == 1 && b8(ndoLineCondH()) == 1; }
int condD(CommentaryTask*) { return b8(ndoLineCondD()) == 1; }

int sayNothing(CommentaryTask* t) { return finish(t); }
int say107(CommentaryTask* t) {
    CmtSet<6> s;
    const s32 v = b8(ndoLineValue());
    // Exactly one of the two bits is set: value 0 gives bit 1, while 3 or -1 gives bit 2.
    s.bit(1, v == 0);
    s.bit(2, v != 0);
    cmtSay(107, &s.set, 1);
    return finish(t);
}
int say108(CommentaryTask* t) { return sayPlain(t, 108); }
int say109(CommentaryTask* t) { return sayPlain(t, 109); }
int say111(CommentaryTask* t) { return sayPlain(t, 111); }
// Staying silent still uses up the row, because cmtEndingRun sets the flag and not the handler.
int say112(CommentaryTask* t) {
    const s32 c = competitionOf(t);
    if (c == 11 || c == 13 || (!career() && c == 28)) return finish(t);
    return sayPlain(t, 112);
}
int say113(CommentaryTask* t) {
    if (competitionOf(t) == (career() ? 0 : 28)) return finish(t);
    return sayPlain(t, 113);
}
int say114(CommentaryTask* t) { return sayPlain(t, 114); }
int say143(CommentaryTask* t) { return sayPlain(t, 143); }
int say145(CommentaryTask* t) { return sayPlain(t, 145); }

// Index in gRows of the row that says 114; cmtEndingSay142 reads its used flag, so it must follow
// any reordering of the table.
constexpr u32 kRow8 = 8;
constexpr u32 kClosingRowId = 0x80000049;

// Rows are tested from the top. The row for 114 has to stay above the closing row, so that when
// both hold on one pass its used flag is set before the closing line is decided.
EndingRow gRows[kCmtEndingRows] = {
    {64, condA, sayNothing, 0},
    {0x80000034, condH, say107, 0},
    {0x80000036, condCrowdA, say108, 0},
    {0x80000037, condVoice, say109, 0},
    {0x80000038, condCrowdB, cmtEndingSay110, 0},
    {0x80000039, condCrowdC, say111, 0},
    {0x8000003a, condG, say112, 0},
    {0x8000003b, condF, say113, 0},
    {0x8000003c, condE, say114, 0},
    {0x8000004a, never, say143, 0},
    {0x8000004b, condCH, say145, 0},
    {kClosingRowId, condD, cmtEndingSay142, 0},
};

void startDone(CommentaryTask* from) {
    if (cmtTaskExists(kCmtEndingDoneTask)) return;
    if (CommentaryTask* d = cmtTaskCreate(kCmtEndingDoneTask, cmtEndingDone, from->priority, &kTag)) cmtTaskDelay(d, 3);
}

}  // namespace

EndingLineState* cmtEndingLineState() { return &S; }
EndingRow* cmtEndingRowTable() { return gRows; }

void cmtEndingStart(void* const* block, int kind) {
    CommentaryTask* t = cmtTaskCreate(kCmtEndingTask, cmtEndingWait, 3, &kTag);
    if (!t) return;
    cmtTaskLoadData(t, block);
    // A block without a state of its own falls back to the shared one; the later steps read slot 0
    // without a null check.
    if (!t->data[0]) t->data[0] = &S;
    t->params[0] = kind;
}

int cmtEndingWait(CommentaryTask* t) {
    if (!mstEndingIsRunning()) return 0;
    if (cmtPresentationState()->endingFlag && cmtIsBusy()) cmtSayEvent1(1);
    cmtTaskSetNext(t, cmtEndingSetUp, &kTag);
    return 1;
}

int cmtEndingSetUp(CommentaryTask* t) {
    auto* s = static_cast<EndingLineState*>(t->data[0]);
    s->rowCount = s32(kCmtEndingRows);
    s->teamId = ndoTeamId();
    for (EndingRow& r : gRows) r.used = 0;
    const CommentaryMatchInfo* info = infoOf(t);
    // Without match information the subject becomes side 1, the same as when the team is not the
    // one on side 0.
    cmtGetContext()->subjectSide = info && s->teamId == s32(cmiTeamId(info, 0)) ? 0 : 1;
    cmtTaskSetNext(t, cmtEndingRun, &kTag);
    return 1;
}

int cmtEndingRun(CommentaryTask* t) {
    const auto* s = static_cast<const EndingLineState*>(t->data[0]);
    // Clamps the stored count to the table: -1 gives 0 rows and 40 gives 12.
    const u32 rows = s->rowCount < 0 ? 0 : u32(s->rowCount) < kCmtEndingRows ? u32(s->rowCount) : kCmtEndingRows;
    for (u32 i = 0; i < rows; ++i) {
        EndingRow& r = gRows[i];
        if (r.used || r.condition(t) <= 0) continue;
        if (CommentaryTask* c = cmtTaskCreate(r.id, r.handler, t->priority, &kTag)) {
            cmtTaskCopyData(c, t);
            cmtTaskCopyParams(c, t);
        }
        r.used = 1;
        logf("cmt: ending row %u fires (task 0x%x)", i, r.id);
        if (r.id == kClosingRowId) startDone(t);
    }
    if (!mstEndingIsRunning()) {
        cmtPresentationState()->endingFlag = 0;
        // The scene is already over, so a pending done task is removed before it can notify the
        // ending.
        cmtTaskKillById(kCmtEndingDoneTask);
        cmtTaskEnd(t);
        return 1;
    }
    // An existing done task means the closing is already under way, so the request is then
    // ignored.
    if (mstEndingAsk() == 1 && !cmtTaskExists(kCmtEndingDoneTask)) {
        startDone(t);
        cmtSayEvent1(1);
        cmtTaskEnd(t);
    }
    return 1;
}

int cmtEndingDone(CommentaryTask* t) {
    // Returning 0 leaves the task in place to ask again, so the ending is notified only after
    // queued and playing speech is gone.
    if (cmtIsBusy()) return 0;
    cmtPresentationState()->endingFlag = 0;
    mstEndingNotify();
    return finish(t);
}

int cmtEndingSay110(CommentaryTask* t) {
    const CommentaryMatchInfo* info = infoOf(t);
    const s32 c = info ? info->competition : -1, k = info ? info->kind : 0;
    const bool specialA = mmsGetSpecialFlagA() != 0;
    CmtSet<25> s;
    s.bit(22, specialA);
    s.bit(24, mmsGetSpecialFlagB() == 2);
    s.bit(0, info && cmiHasSpotlightTeam(info));
    s.bit(1, info && cmiCompGroupF(info));
    bool a = false;
    s32 d = 0, e = 0, b = 0;
    if (career()) {
        const u8 season = mdaSeasonByte9();
        s.bit(21, c == 15);
        s.bit(3, c == 0);
        // Pairs of bit and season byte: a season byte of 4 sets bit 8 and 3 sets bit 9.
        const s32 bits[5][2] = {{4, 0}, {5, 2}, {6, 1}, {8, 4}, {9, 3}};
        for (const auto& p : bits) s.bit(p[0], season == p[1]);
        s.bit(23, specialA);
        a = c == 0 && season <= 4;
        d = 0, e = 6, b = 2;
    } else {
        s.bit(21, c == 38);
        s.bit(3, k == kMatchLeague && c != 28);
        const s32 bits[8][2] = {{4, 15}, {5, 20}, {6, 18}, {7, 22}, {8, 26}, {9, 24}, {11, 28}, {12, 38}};
        for (const auto& p : bits) s.bit(p[0], c == p[1]);
        s.bit(23, specialA);
        // Must follow the loop above, as it reads back bits 4 to 9. Competition 24 sets bit 9 and
        // so bit 16; competition 28 sets bit 11, which does not count.
        for (s32 n = 4; n <= 9; ++n) a = a || s.has(n);
        d = 28, e = 32, b = 29;
    }
    s.bit(16, a);
    s.bit(17, info && cmiCompGroupD(info));
    // In career, competitions 0 and 6 give bit 18, and 2 and 7 give bit 19; otherwise 28 and 32
    // give bit 18, and 29 and 33 give bit 19.
    s.bit(18, c == d || c == e);
    s.bit(19, c == b || c == e + 1);
    cmtSay(110, &s.set, 1);
    return finish(t);
}

int cmtEndingSay142(CommentaryTask* t) {
    const CommentaryMatchInfo* info = infoOf(t);
    const s32 c = info ? info->competition : -1;
    if (gRows[kRow8].used || c == 11 || c == 13) return finish(t);
    CmtSet<3> s;
    s.bit(1, info && cmiCompGroupG(info));
    cmtSay(142, &s.set, 1);
    if (t->params[0] == 2) {
        cmtSayLine54For(0);
        CmtSet<1> none;
        cmtSay(123, &none.set, 1);
        cmtSayClosingFor(info, 1, 1);
    }
    return finish(t);
}
