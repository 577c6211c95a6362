// A watcher line's condition set on the stack, and the small helpers the
// watchers' line tasks share.
#pragma once

#include "commentary/engine.h"
#include "commentary/queries.h"
#include "commentary/scheduler.h"

#include <initializer_list>

struct CmtLine {
    u32 words[4] = {};
    ConditionBitset set{};
    explicit CmtLine(s32 bits) { cmtBitsetInit(&set, bits, words); }
    CmtLine(s32 bits, u8 team) : CmtLine(bits) { cmtBitsetSetTeam(&set, team); }
    void bit(s32 b, bool on) { cmtBitsetSet(&set, b, on); }
    int say(u32 event) { return cmtSay(event, &set, 1); }
    // Says the line and ends the task it runs in.
    int sayAndEnd(u32 event, CommentaryTask* t, int result = 1) {
        say(event);
        cmtTaskEnd(t);
        return result;
    }
};

// A condition set of N bits on the stack.
template <s32 N>
struct CmtSet {
    u32 words[(N + 31) / 32] = {};
    ConditionBitset set{};
    CmtSet() { cmtBitsetInit(&set, N, words); }
    void bit(s32 b, bool on) { cmtBitsetSet(&set, b, on ? 1 : 0); }
    void bits(std::initializer_list<s32> bs, bool on) {
        for (s32 b : bs) bit(b, on);
    }
    bool has(s32 b) const { return cmtBitsetTest(&set, b) != 0; }
};

inline bool cmtInList(s32 v, std::initializer_list<s32> set) {
    for (s32 s : set)
        if (v == s) return true;
    return false;
}

// The actor's pitch position, x toward the goal his team attacks.
inline void cmtActorXZ(u32 actor, f32* x, f32* z) {
    *x = *z = 0;
    cmqGetActorPitchXZ(x, z, actor);
}

// A line task with the creator's data slots.
inline CommentaryTask* cmtSpawnLine(u32 id, CmtTaskFn fn, s32 priority, const CommentaryTask* from, const u32* tag) {
    CommentaryTask* n = cmtTaskCreate(id, fn, priority, tag);
    if (n && from) cmtTaskCopyData(n, from);
    return n;
}
