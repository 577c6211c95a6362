// The engine's changes: each goes to the listeners, to the change answers and
// into the side's substitution records, where the line-up codes and the
// commentary's change lines find it.
#include "overlays/game/game_changes.h"

#include "football/match_team_data.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "overlays/game/game.h"
#include "overlays/game/game_stats.h"
#include "runtime/game_work.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr u32 kEntries = 7;
constexpr u32 kEntryBytes = 4;   // the change's bytes; 4-7 belong to the squad selection

u32 rate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30u; }

}  // namespace

void gmoChangeMade(GmoEngine* e, u32 team, u8 out, u8 in, u8 place, GmoChangeKind kind) {
    team &= 1;
    e->changes[team]++;
    auto& c = e->change;
    if (c.keepUntil) c = {};   // a change told from the last break is over
    c.open = 1;
    c.count[team]++;
    c.in[team] = in;
    c.out[team] = out;
    c.place[team] = place;
    c.kind[team] = kind;
    if (MatchPlayer* p = mchPlayer(team, in)) p->word1 = 1;   // he takes part
    gmoChangeRecordWrite(team, in, out, place);
    auto* list = reinterpret_cast<SubstitutionList*>(e->stats.changeList);
    std::memset(list, 0, sizeof *list);
    list->incoming[0] = in;
    list->outgoing[0] = out;
    list->count = 1;
    gmoNotifyPostB(team, list);
}

void gmoChangeRecordWrite(u32 team, u8 in, u8 out, u8 place) {
    SideTeamRecord* t = mtdSideTeam(int(team & 1));
    u8* counters = mtdSubCounters(int(team & 1));
    u8& index = gwbGet()->run.sideEntryIndex[team & 1];
    if (!t || !counters || index >= kEntries) return;
    const u32 at = index;
    // The pending plans, in order, without the one for the player going off.
    const u32 first = std::min<u32>(counters[1], kEntries);
    const u32 count = std::min<u32>(counters[0], kEntries - first);
    u8 pending[kEntries][kEntryBytes];
    u32 kept = 0;
    for (u32 i = first; i < first + count; ++i)
        if (t->subPlans[i][1] != out && i >= at) std::memcpy(pending[kept++], t->subPlans[i], kEntryBytes);
    const SideTacticsRecord* st = mtdSideTactics(int(team & 1));
    u8* r = t->subPlans[at];
    r[0] = in;
    r[1] = out;
    r[2] = u8(gmoCurrentTimeCode() & 0x7f);
    r[3] = st && place < 11 ? st->curCodes[place] : 255;
    index = u8(at + 1);
    kept = std::min(kept, kEntries - index);
    for (u32 i = index; i < kEntries; ++i) {
        if (i - index < kept) std::memcpy(t->subPlans[i], pending[i - index], kEntryBytes);
        else std::memset(t->subPlans[i], 255, kEntryBytes);
    }
    counters[0] = u8(kept);
    counters[1] = index;
}

void gmoChangesAtKick(GmoEngine* e, bool periodKickoff) {
    auto& c = e->change;
    bool keep = false;
    if (periodKickoff && c.open && !c.keepUntil)
        for (u32 s = 0; s < 2; ++s) keep = keep || (c.count[s] && c.kind[s] == GMO_CHANGE_BREAK);
    if (!keep) {
        c = {};
        return;
    }
    c.keepUntil = mchRun()->stepCount + kGmoBreakChangeSeconds * rate();
    if (!c.keepUntil) c.keepUntil = 1;
}

int gmoChangesOpen(const GmoEngine* e) {
    const auto& c = e->change;
    if (!c.open) return 0;
    if (!c.keepUntil) return 1;
    // kept past the kick-off: over once time is up or play stops again
    return mchRun()->stepCount < c.keepUntil && gmoFlowGet(0) == 4 ? 1 : 0;
}
