// The engine's changes: each goes to the listeners, to the change answers and
// into the side's substitution records, where the line-up codes and the
// commentary's change lines find it.
#include "overlays/game/game_changes.h"

#include "console/log.h"
#include "football/lineups.h"
#include "football/match_team_data.h"
#include "match/kickoff_setup.h"
#include "match/match_host.h"
#include "match/match_actors.h"
#include "match/match_players.h"
#include "match/match_stats.h"
#include "match/match_users.h"
#include "match/squad_management.h"
#include "net/match_sync_events.h"
#include "overlays/game/game_presentation.h"
#include "overlays/game/game_shootout.h"
#include "overlays/game/game_stats.h"
#include "overlays/game/game_stoppage_show.h"
#include "runtime/game_work.h"
#include "screens/setup/setup_flow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr u32 kEntries = 7;
constexpr u32 kUntilTheBreaksClose = ~0u;   // a change's keepUntil while the break's presentation stands
constexpr u32 kEntryBytes = 4;   // the change's bytes; 4-7 belong to the squad selection

u32 rate() { return gwbGet()->logicFrameRate ? gwbGet()->logicFrameRate : 30u; }

int orderPos(const SideTeamRecord* t, u8 slot, u32 from, u32 to) {
    for (u32 i = from; i < to; ++i)
        if (t->order[i] == slot) return int(i);
    return -1;
}

// Why a plan can no longer be made, or null while it can.
const char* planBroken(const GmoEngine* e, u32 team, const u8* plan) {
    const SideTeamRecord* t = mtdSideTeam(int(team));
    const MatchPlayer* off = plan[1] < 32 ? mchPlayer(team, plan[1]) : nullptr;
    const MatchPlayer* on = plan[0] < 32 ? mchPlayer(team, plan[0]) : nullptr;
    if (!off || !on || !t) return "no such player";
    if (orderPos(t, plan[1], 0, 11) < 0 || !off->inPlay) return "the player is off";
    if (orderPos(t, plan[0], 11, mtdBenchEnd()) < 0 || on->isEmpty || !on->playerId || !on->inPlay || on->word1)
        return "the substitute cannot come on";
    if (e->changes[team] >= kGmoSubstitutions) return "no substitutions left";
    return nullptr;
}

bool planDue(const GmoEngine* e, u32 team, const u8* plan) {
    if (plan[2] != kMtdPlanAnyMinute && (gmoCurrentTimeCode() & 127u) < plan[2]) return false;
    const int lead = int(e->goals[team]) - int(e->goals[team ^ 1]);
    switch (plan[3]) {
    case MTD_PLAN_BEHIND: return lead < 0;
    case MTD_PLAN_LEVEL: return lead == 0;
    case MTD_PLAN_AHEAD: return lead > 0;
    default: return true;
    }
}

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
    // The pending plans, in order, without those for the two players.
    const u32 first = std::min<u32>(counters[1], kEntries);
    const u32 count = std::min<u32>(counters[0], kEntries - first);
    u8 pending[kEntries][kEntryBytes];
    u32 kept = 0;
    for (u32 i = first; i < first + count; ++i)
        if (t->subPlans[i][1] != out && t->subPlans[i][0] != in && i >= at)
            std::memcpy(pending[kept++], t->subPlans[i], kEntryBytes);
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
    // the break's lines still run into play: a restart does not end its change
    if (!periodKickoff && c.open && c.keepUntil == kUntilTheBreaksClose && gmoStagedPresentation() == 1) return;
    bool keep = false;
    if (periodKickoff && c.open && !c.keepUntil)
        for (u32 s = 0; s < 2; ++s) keep = keep || (c.count[s] && c.kind[s] == GMO_CHANGE_BREAK);
    if (!keep) {
        c = {};
        return;
    }
    // the commentary looks for it once the break's presentation has closed
    if (gmoStagedPresentation() == 1) {
        c.keepUntil = kUntilTheBreaksClose;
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
    return (c.keepUntil == kUntilTheBreaksClose || mchRun()->stepCount < c.keepUntil) && gmoFlowGet(0) == 4 ? 1 : 0;
}

void gmoChangesAfterBreak() {
    GmoEngine* e = gmoEngine("gmoChangesAfterBreak");
    if (!e || !e->change.open || e->change.keepUntil != kUntilTheBreaksClose) return;
    e->change.keepUntil = mchRun()->stepCount + kGmoBreakChangeSeconds * rate();
}

void gmoChangeSwap(GmoEngine* e, u32 team, u32 pos, u32 from, GmoChangeKind kind, const char* why) {
    team &= 1;
    SideTeamRecord* t = mtdSideTeam(int(team));
    if (!t || pos > 10 || from < 11 || from > 31) return;
    const u8 out = t->order[pos], in = t->order[from];
    const MatchPlayer* on = mchPlayer(team, in);
    const MatchPlayer* off = mchPlayer(team, out);
    // one change: the two exchange places, the rest of the order stands
    t->order[pos] = in;
    t->order[from] = out;
    gmoLogEvent(GMO_EV_CHANGE_WINDOW, 255, nullptr);
    u8 rest[14] = {};
    rest[0] = u8(in | (pos == 0 ? 0 : pos < 5 ? 1 : pos < 9 ? 2 : 3) << 5);
    gmoLogEvent(GMO_EV_CHANGE, u8(team * 32 + out), rest);
    logf("game: change for team %u: %s on for %s (%s) at position %u", u32(mstSetup()->teamId[team]),
         on ? on->name : "?", off ? off->name : "?", why, pos);
    gmoChangeMade(e, team, out, in, u8(pos), kind);
}

void gmoChangedSidesTakeThePitch() {
    mchSetupActors();
    gmoPlaceAtFormation();
    mchRefreshUserActors();
}

u32 gmoPlannedChangesStep(GmoEngine* e) {
    const MatchRunState* r = &gwbGet()->run;
    // before the first kick-off, after the last whistle and in a shoot-out play has not stopped;
    // a follower's changes are the host's
    if (!e || (r->period == 0 && e->clockPending) || e->matchOverLogged || gmoShootoutRuns() || gmoFollowsHost())
        return 0;
    u32 made = 0;
    for (u32 team = 0; team < 2; ++team) {
        SideTeamRecord* t = mtdSideTeam(int(team));
        const u8* c = mtdSubCounters(int(team));
        bool changed = false;
        for (u32 n = 0; t && c && n < c[0] && c[1] + n < kEntries;) {
            u8 plan[kEntryBytes];
            std::memcpy(plan, t->subPlans[c[1] + n], kEntryBytes);
            if (const char* broken = planBroken(e, team, plan)) {
                const MatchPlayer* on = mchPlayer(team, plan[0] & 31);
                const MatchPlayer* off = mchPlayer(team, plan[1] & 31);
                logf("game: planned change for team %u dropped: %s for %s, %s", u32(mstSetup()->teamId[team]),
                     on ? on->name : "?", off ? off->name : "?", broken);
                mtdSubPlanDrop(int(team), n);
                continue;
            }
            if (!planDue(e, team, plan)) {
                ++n;
                continue;
            }
            char why[48];
            const u32 now = gmoCurrentTimeCode() & 127u;
            if (plan[2] == kMtdPlanAnyMinute) std::snprintf(why, sizeof why, "planned, made at %u'", now);
            else std::snprintf(why, sizeof why, "planned for %u', made at %u'", u32(plan[2]), now);
            // a change at a period's kick-off is one between periods
            gmoChangeSwap(e, team, u32(orderPos(t, plan[1], 0, 11)), u32(orderPos(t, plan[0], 11, mtdBenchEnd())),
                          e->clockPending ? GMO_CHANGE_BREAK : GMO_CHANGE_PLANNED, why);
            changed = true;
            ++made;
            n = 0;   // the record write moved the plans behind it up
        }
        if (changed) sqaRefreshSide(int(team));
    }
    if (!made) return 0;
    gmoChangedSidesTakeThePitch();
    gmoChangeHoldBegin(e);
    return made;
}

const char* gmoChangePlanBroken(u32 team, const u8* plan) {
    const GmoEngine* e = gmoEngine("gmoChangePlanBroken");
    return e ? planBroken(e, team & 1, plan) : "no match";
}

void gmoChangeHoldBegin(GmoEngine* e) {
    e->changeHold = u16(kGmoChangeHoldSeconds * rate());
    // the wait is seen: the camera on the last player to come on
    for (u32 team = 0; team < 2; ++team)
        if (e->change.count[team])
            for (u32 id = 1; id <= 22; ++id)
                if (const MatchActor* a = mchActor(id); a->team == team && a->slot == e->change.in[team]) e->changeSubject = u8(id);
}

int gmoChangeHoldStep(GmoEngine* e) {
    if (!e || !e->changeHold) return 0;
    if (e->changeSubject && gmoShowRunning() == GMO_SHOW_NONE) gmoShowBegin(GMO_SHOW_CHANGE, e->changeSubject);
    e->changeSubject = 0;
    e->changeHold--;
    gmoTimeStampStep();   // the clock runs on while the players change
    // the picture goes to black again for the kick, and what the show moved is put back
    gmoShowStep(e->changeHold < kGmoShowFadeSteps, true);
    if (!e->changeHold) gmoShowEnd();
    return 1;
}

int gmoTakeHostSquad(int peer, const NsySquad& q) {
    GmoEngine* e = gmoEngine("gmoTakeHostSquad");
    SideTeamRecord* t = mtdSideTeam(q.side);
    SideTacticsRecord* st = mtdSideTactics(q.side);
    if (!e || !t || !st) return 0;
    for (int i = 0; i < 32; ++i) {
        const MatchPlayer* p = mchPlayer(q.side, q.order[i]);
        if ((p ? p->playerId : 0) != q.ids[i]) {   // a place without a player is id 0 at both ends
            logf("net: squad of side %u from peer %d dropped: player id %u at place %d is not squad byte %u's here",
                 u32(q.side), peer, u32(q.ids[i]), i, u32(q.order[i]));
            return 0;
        }
    }
    // The host's on-pitch places held by a bench player here are its changes.
    const GmoChangeKind kind = q.changeKind ? GmoChangeKind(q.changeKind) : GMO_CHANGE_PLANNED;
    u32 made = 0;
    for (u32 pos = 0; pos < 11; ++pos) {
        const int from = orderPos(t, q.order[pos], 11, 32);
        if (from < 0) continue;
        int off = -1;   // one of this console's eleven the host no longer has on
        for (u32 k = 0; k < 11 && off < 0; ++k)
            if (std::find(q.order, q.order + 11, t->order[k]) == q.order + 11) off = int(k);
        if (off < 0) break;
        gmoChangeSwap(e, q.side, u32(off), u32(from), kind, "made on the host");
        ++made;
    }
    bool instructed = false;
    for (int f = 0; f < 3; ++f)
        instructed = instructed || std::memcmp(st->formations[f] + kFbValueA, q.instructions[f], 11) != 0 ||
                     std::memcmp(st->formations[f] + kFbValueB, q.support[f], 11) != 0;
    const bool moved = std::memcmp(t->order, q.order, 32) != 0 || st->curFormation != q.formation ||
                       std::memcmp(st->curCodes, q.codes, 11) != 0 || std::memcmp(st->curCoords, q.coords, 20) != 0 ||
                       instructed;
    std::memcpy(t->order, q.order, 32);
    st->curFormation = q.formation;
    std::memcpy(st->curCodes, q.codes, 11);
    std::memcpy(st->curCoords, q.coords, 20);
    for (int f = 0; f < 3; ++f) {
        std::memcpy(st->formations[f] + kFbValueA, q.instructions[f], 11);
        std::memcpy(st->formations[f] + kFbValueB, q.support[f], 11);
    }
    logf("net: squad of side %u from peer %d taken: %u change%s%s", u32(q.side), peer, made, made == 1 ? "" : "s",
         moved ? ", order and formation the host's" : "");
    if (!made && !moved) return 1;
    sqaRefreshSide(q.side);
    if (made) {
        gmoChangedSidesTakeThePitch();
    } else {
        sqaApplyFormationToActors(q.side);
        mchSetFormationChanged(1);
    }
    return 1;
}

void gmoChangesResume(u32 team, u8 used) {
    if (GmoEngine* e = gmoEngine("gmoChangesResume")) e->changes[team & 1] = std::min<u8>(used, kEntries);
}
