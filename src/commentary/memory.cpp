// The saved memory in the running mode data: written and read field by field
// in little-endian order, and only where the whole record lies in the block.
#include "commentary/memory.h"

#include "commentary/lines_entries.h"
#include "commentary/match_info.h"
#include "competition/competition_predicates.h"
#include "competition/memory_flag_least.h"
#include "competition/mode_blocks.h"
#include "runtime/game_work.h"

#include <cstring>

// Keeps one side's memory between matches as a fixed byte record inside the running mode data.
// Saving first runs the match-end steps on the live info and then writes the side, player and
// group parts; restoring reads them back and lets the memo steps adjust the result. One field list
// per structure serves both directions through a Cursor, so reading and writing follow the same
// order. cmtSavedMemory finds the record and decides whether it fits.
static_assert(sizeof(CmiPlayerMemo) == 32);
static_assert(sizeof(CmiSideInfo) == 64);
static_assert(sizeof(CmiGroupRow) * 4 == 48);
// The parts lie end to end: players to 1024, the side to 1088, the groups to 1136, then four bytes
// of first-leg bits, 1140 in all.
static_assert(32 * sizeof(CmiPlayerMemo) == kSavedMemorySide);

namespace {

bool career() { return gwbGameMode() == GAME_MODE_CAREER; }

// A little-endian cursor over the record; every field has a fixed place.
struct Cursor {
    // The cursor checks no bounds; callers must supply a whole record.
    u8* p;
    u32 at = 0;
    template <typename T>
    void put(T v) {
        for (u32 i = 0; i < sizeof(T); ++i) p[at++] = u8(u64(v) >> (8 * i));
    }
    template <typename T>
    void get(T& v) {
        u64 x = 0;
        for (u32 i = 0; i < sizeof(T); ++i) x |= u64(p[at++]) << (8 * i);
        // The cast back to the field's type restores the sign: an s16 of -2 is stored as FE FF,
        // read as 0xFFFE and becomes -2 again.
        v = T(x);
    }
    template <typename T, size_t N>
    void bytes(T (&a)[N], bool out) {
        for (T& v : a) out ? put(v) : get(v);
    }
};

// The order here is the saved layout, and each field's type sets its width. Moving or dropping a
// field shifts those after it, which the sizeof checks would not notice.
template <typename F>
void memoFields(CmiPlayerMemo& m, Cursor& c, bool out, F&& f) {
    f(m.playerId); f(m.appearances); f(m.absentRun); f(m.lastGoals); f(m.lastStatA); f(m.lastStatB);
    f(m.scoringRun); f(m.lastStatC); f(m.goalDrought); f(m.lineupCode);
    c.bytes(m.spare, out);
    f(m.role); f(m.matchCount); f(m.flags);
}

template <typename F>
void sideFields(CmiSideInfo& s, Cursor& c, bool out, F&& f) {
    f(s.lastResult); f(s.ruleValue); f(s.savedObjective);
    c.bytes(s.ruleTarget, out);
    f(s.strategyByte); f(s.positionClass);
    c.bytes(s.spare, out);
    f(s.outlookCode); f(s.groupOutlook); f(s.decisiveCode);
    f(s.position); f(s.prevPosition); f(s.samePosition); f(s.rivalLevel);
    f(s.trend);
    c.bytes(s.lastGoals, out);
    f(s.prevFormation); f(s.formation); f(s.strengthClass); f(s.spare2);
    f(s.nextCompetition); f(s.nextFixtureCode); f(s.resultBits); f(s.flagRun);
    c.bytes(s.spare3, out);
}

template <typename F>
void groupFields(CmiGroupRow& g, Cursor& c, bool out, F&& f) {
    f(g.teamId);
    c.bytes(g.spare, out);
    f(g.rankCode); f(g.decisiveCode);
}

}  // namespace

void cmtWriteSavedEntries(u8* rec, const CmiPlayerMemo (&players)[32]) {
    Cursor c{rec, kSavedMemoryEntries};
    // Copies each entry because memoFields takes a mutable reference, even when writing.
    for (CmiPlayerMemo m : players) memoFields(m, c, true, [&](auto v) { c.put(v); });
}
void cmtReadSavedEntries(const u8* rec, CmiPlayerMemo (&players)[32]) {
    // The cast only satisfies Cursor's pointer type; get never writes through it.
    Cursor c{const_cast<u8*>(rec), kSavedMemoryEntries};
    for (CmiPlayerMemo& m : players) memoFields(m, c, false, [&](auto& v) { c.get(v); });
}
void cmtWriteSavedSide(u8* rec, const CmiSideInfo& side, s32 firstLegBits) {
    Cursor c{rec, kSavedMemorySide};
    CmiSideInfo s = side;
    sideFields(s, c, true, [&](auto v) { c.put(v); });
    // Jumps over the group rows, which have their own writer.
    c.at = kSavedMemoryFirstLeg;
    c.put(firstLegBits);
}
void cmtReadSavedSide(const u8* rec, CmiSideInfo& side, s32& firstLegBits) {
    Cursor c{const_cast<u8*>(rec), kSavedMemorySide};
    sideFields(side, c, false, [&](auto& v) { c.get(v); });
    c.at = kSavedMemoryFirstLeg;
    c.get(firstLegBits);
}
void cmtWriteSavedGroups(u8* rec, const CmiGroupRow (&group)[4]) {
    Cursor c{rec, kSavedMemoryGroups};
    for (CmiGroupRow g : group) groupFields(g, c, true, [&](auto v) { c.put(v); });
}
void cmtReadSavedGroups(const u8* rec, CmiGroupRow (&group)[4]) {
    Cursor c{const_cast<u8*>(rec), kSavedMemoryGroups};
    for (CmiGroupRow& g : group) groupFields(g, c, false, [&](auto& v) { c.get(v); });
}

u8* cmtSavedMemory() {
    u8* m = career() ? mdaAt(76) : mdbAt(72);
    // The whole record must lie in the block.
    const u32 size = career() ? kModeBlockASize : kModeBlockBSize;
    // The career needs 76 + 1140 = 1216 bytes in its block, the other modes 72 + 1140 = 1212.
    return m && (career() ? 76u : 72u) + kSavedMemorySize <= size ? m : nullptr;
}

int cmtSavedMemoryUsable() {
    if (!cmtSavedMemory()) return 0;
    return career() ? mdaMemoryStale() == 0 : mdbOnlyOneEntry() != 0;
}

// Bad arguments are refused before info is touched. The side is read before the hook runs, and the
// entries before cmiMemoRestore, so each step finds its data loaded.
int cmtMemoryRestoreFrom(CommentaryMatchInfo* info, u32 side, const u8* m, u32 size) {
    if (!info || !m || side > 1 || size < kSavedMemorySize) return 0;
    cmtReadSavedSide(m, info->side[side], info->firstLegBits[side]);
    cmiMemoEmptyHook(info, side);
    cmtReadSavedEntries(m, info->players[side]);
    cmiMemoRestore(info, side);
    cmtReadSavedGroups(m, info->group);
    return 1;
}

int cmtMemoryRestore(CommentaryMatchInfo* info, u32 side) {
    return cmtMemoryRestoreFrom(info, side, cmtSavedMemory(), kSavedMemorySize);
}

// Without a record the match-end steps do not run either. Both sides would use the same record, so
// a second save replaces the first.
int cmtMemorySave(CommentaryMatchInfo* info, const LeadTracker* tracker, u32 side) {
    u8* m = cmtSavedMemory();
    if (!info || !m || side > 1) return 0;
    cmiSideMatchEnd(info, tracker, side);
    // Set after the side's match-end step and before the side is written, so the saved copy
    // includes it.
    info->side[side].savedObjective = info->objective[side];
    cmtWriteSavedSide(m, info->side[side], info->firstLegBits[side]);
    cmiMemoMatchEnd(info, tracker, side);
    cmtWriteSavedEntries(m, info->players[side]);
    cmtWriteSavedGroups(m, info->group);
    return 1;
}
