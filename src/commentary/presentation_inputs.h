// What the presentation's condition builders read of the task that calls
// them: its parameters and the records in its data slots.
#pragma once

#include "commentary/engine.h"
#include "commentary/line_set.h"
#include "commentary/goal.h"
#include "commentary/match_info.h"
#include "commentary/queries.h"
#include "commentary/records.h"
#include "commentary/scheduler.h"
#include "players/special_match.h"
#include "runtime/game_work.h"

#include <initializer_list>

namespace cpres {

struct In {
    u32 t, o;
    s32 c, a;
    const CommentaryEventLog* log;
    const CmtGoalRecord* G;
    const CommentaryMatchInfo* A;
    const LeadTracker* Z;
    s32 sc[2];
    u8 g;
    explicit In(const CommentaryTask* task)
        : t(u32(task->params[0]) & 1), o(t ^ 1), c(task->params[1]), a(task->params[2]),
          log(static_cast<const CommentaryEventLog*>(task->data[0])),
          G(static_cast<const CmtGoalRecord*>(task->data[1])),
          A(static_cast<const CommentaryMatchInfo*>(task->data[2])),
          Z(static_cast<const LeadTracker*>(task->data[3])), sc{cmqGetScore(0), cmqGetScore(1)},
          g(G ? G->scorerTeam : 255) {}
    s32 z1(u32 x) const { return Z ? cmtLeadScoreCode(Z, x) : 13; }
    s32 z2(u32 x) const { return Z ? cmtLeadAggCode(Z, x) : 13; }
    bool bothGoalless() const { return Z && cmtLeadBothGoalless(Z); }
    // The minute of team x's latest goal; -1 without one.
    s32 m(u32 x) const { return G && x < 2 && G->goalMinutes[x][0] != 255 ? G->goalMinutes[x][0] : -1; }
    s32 K() const { return A ? A->kind : 0; }
};

inline void put(ConditionBitset* s, std::initializer_list<s32> bits, bool on) {
    for (s32 b : bits) cmtBitsetSet(s, b, on ? 1 : 0);
}

inline bool F(u32 n) { return cmtGetSituation(n) != 0; }

inline s16 stat6(u32 team) {
    s16 v = 0;
    cmqGetTeamStat6(&v, team);
    return v;
}

inline u32 shareOf(u32 team) {
    u32 a = 50, b = 50;
    cmqGetTeamShares(&a, &b);
    return team ? b : a;
}

inline bool careerMode() { return gwbGameMode() == GAME_MODE_CAREER; }

// The special flag A of the matches with special rules (2-4).
inline bool specialA3() {
    const s32 v = mmsGetSpecialFlagA();
    return v >= 2 && v <= 4;
}

// The first-leg state of a second leg; 4 otherwise.
inline s32 aggOf(const CommentaryMatchInfo* A, u32 t) {
    s32 v = 4;
    return A && cmiAggregateState(&v, A, t) ? v : 4;
}

inline u8 leadTaker(const In& in) { return in.Z ? in.Z->leadTaker : 255; }

}  // namespace cpres
